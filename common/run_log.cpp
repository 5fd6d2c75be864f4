// The run log: timestamped CRLF lines appended to one file.
//
// GetFinalPathNameByHandleA is declared for Windows Vista and later only; its
// type is taken from that declaration and the function is looked up at run
// time, so the programs still start on older systems.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include "common/run_log.h"

#include <windows.h>

#include "common/text.h"

namespace zt {
namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;

// Found at run time: neither exists on the Windows 95 family, and the first
// not before Windows Vista.
using FinalPathFunction = decltype(&GetFinalPathNameByHandleA);
using LongPathFunction = decltype(&GetLongPathNameA);

// The path without the "\\?\" prefix the final-path function puts in front
// ("\\?\UNC\server\share" becomes "\\server\share").
const char* WithoutLocalPrefix(char* path) {
  if (path[0] == '\\' && path[1] == '\\' && path[2] == '?' && path[3] == '\\') {
    if (FindNoCase(path + 4, "UNC\\") == path + 4) {
      path[6] = '\\';
      return path + 6;
    }
    return path + 4;
  }
  return path;
}

// True when |file|, opened by the name |path|, is a plain file of its own:
// not a folder, not a link, no second name (a hard link), and reached by
// that name itself rather than through a link somewhere on the way. The run
// may be elevated while the folder of the log belongs to a user: a link
// planted under the log's name would otherwise have the lines appended to a
// file of the link's choosing.
bool IsOwnPlainFile(HANDLE file, const char* path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  if (info.nNumberOfLinks != 1) return false;
  DWORD by_name = GetFileAttributesA(path);
  if (by_name == INVALID_FILE_ATTRIBUTES || (by_name & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  FinalPathFunction final_path =
      reinterpret_cast<FinalPathFunction>(GetProcAddress(kernel, "GetFinalPathNameByHandleA"));
  LongPathFunction long_path =
      reinterpret_cast<LongPathFunction>(GetProcAddress(kernel, "GetLongPathNameA"));
  if (final_path == nullptr || long_path == nullptr) return true;  // no links to follow there
  char opened[MAX_PATH + 8];
  DWORD length = final_path(file, opened, sizeof opened, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= sizeof opened) return false;
  char full[MAX_PATH];
  char* file_part = nullptr;
  length = GetFullPathNameA(path, sizeof full, full, &file_part);
  if (length == 0 || length >= sizeof full) return false;
  char named[MAX_PATH];
  length = long_path(full, named, sizeof named);
  if (length == 0 || length >= sizeof named) return false;
  return CompareNoCase(WithoutLocalPrefix(opened), named) == 0;
}

}  // namespace

bool OpenRunLog(const char* path) {
  CloseRunLog();
  if (path == nullptr || path[0] == '\0') return false;
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end,
  // so nothing already in the file is overwritten, even by a second writer.
  const DWORD access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // A new log is created only under a free name: CREATE_NEW follows no link
  // planted there, not even one that leads nowhere.
  HANDLE file = CreateFileA(path, access, share, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    // An existing log is appended to only when it is a plain file of its own.
    file = CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
    if (file != INVALID_HANDLE_VALUE && !IsOwnPlainFile(file, path)) {
      CloseHandle(file);
      file = INVALID_HANDLE_VALUE;
    }
  }
  g_log = file;
  return g_log != INVALID_HANDLE_VALUE;
}

bool RunLogIsOpen() { return g_log != INVALID_HANDLE_VALUE; }

void LogLineV(const char* format, va_list args) {
  if (g_log == INVALID_HANDLE_VALUE) return;
  char line[2048 + 2];  // 2,047 bytes of text, then CR LF (no terminator written)
  SYSTEMTIME now;
  GetLocalTime(&now);
  FormatText(line, 2048, "%04u-%02u-%02u %02u:%02u:%02u.%03u ", now.wYear, now.wMonth, now.wDay,
             now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  size_t stamp = TextLength(line);
  FormatTextV(line + stamp, 2048 - stamp, format, args);
  size_t length = TextLength(line);
  line[length++] = '\r';
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(g_log, line, static_cast<DWORD>(length), &written, nullptr);
}

void LogLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogLineV(format, args);
  va_end(args);
}

void CloseRunLog() {
  if (g_log != INVALID_HANDLE_VALUE) CloseHandle(g_log);
  g_log = INVALID_HANDLE_VALUE;
}

}  // namespace zt
