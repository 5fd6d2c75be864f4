// Which texts the uninstaller will act on at all: folder values read from the
// registry, and names that the ANSI find functions list inside a folder being
// emptied. Pure text logic (no Windows calls).
#ifndef ZEMTAR_REMOVER_PATH_FORMS_H_
#define ZEMTAR_REMOVER_PATH_FORMS_H_

// True when |path| is a fully qualified drive path ("X:\name...") or a plain
// path below a network share ("\\server\share\name..."), with no "." or ".."
// part, no empty part (one trailing "\" aside) and none of the characters
// * ? " < > | or a second ":".
// Refused: relative texts (which depend on the current folder), device and
// long-path forms ("\\?\", "\\.\", including "\\?\UNC\", "\\?\Volume{...}"
// and "\\?\GLOBALROOT"), forward slashes, and the administrative shares
// ("C$", "ADMIN$", "IPC$") of any server, which can name this machine's
// drives under a name that is not a drive path.
bool IsAcceptedFolderForm(const char* path);

// True when a name listed by FindFirstFileA/FindNextFileA can be a real name
// inside the listed folder: not empty, not "." or "..", and free of
// \ / : * ? " < > | and control characters. Names that the file system
// cannot convert to code page 1252 come back through the best-fit table
// (fullwidth "＼" as "\", unmappable characters as "?"), and such a text
// names some other file or folder, possibly outside the tree.
bool IsUsableListedName(const char* name);

#endif  // ZEMTAR_REMOVER_PATH_FORMS_H_
