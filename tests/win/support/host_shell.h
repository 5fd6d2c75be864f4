// Host commands run from a test under Wine (the same helpers as the
// uninstaller tests use): Unix paths, shell commands, symbolic links.
#ifndef ZEMTAR_TESTS_WIN_SUPPORT_HOST_SHELL_H_
#define ZEMTAR_TESTS_WIN_SUPPORT_HOST_SHELL_H_

#include <windows.h>

#include <string>

namespace testing_support {

// Unix path of a Windows path (Wine's wine_get_unix_file_name); empty when
// not running under Wine.
std::string UnixPath(const std::string& windows_path);
// Runs "/bin/sh -c command" on the host and returns its exit code (-1 when it
// could not be started).
int RunHostShell(const std::string& command);
// Makes a host symbolic link |link| (Windows path) pointing to |target| (a
// path relative to the link's folder, or absolute on the host).
bool MakeHostSymlink(const std::string& target, const std::string& link);

}  // namespace testing_support

#endif  // ZEMTAR_TESTS_WIN_SUPPORT_HOST_SHELL_H_
