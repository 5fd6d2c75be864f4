// Checks of the file and folder names that setup.ini listings give, before
// they are joined to a group folder. Pure: no Windows header.
#ifndef ZEMTAR_INSTALL_DEST_NAME_H_
#define ZEMTAR_INSTALL_DEST_NAME_H_

// True when |name| names one file or folder directly inside the folder it is
// joined to: not empty, no "\" or "/" (no absolute path, no sub-path), no ":"
// (no drive, no alternate data stream) and no ".." (no parent folder).
bool IsPlainName(const char* name);

#endif  // ZEMTAR_INSTALL_DEST_NAME_H_
