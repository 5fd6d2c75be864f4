// The run log: timestamped CRLF lines appended to one file.
#include "common/run_log.h"

#include <windows.h>

#include "common/text.h"

namespace zt {
namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;

}  // namespace

bool OpenRunLog(const char* path) {
  CloseRunLog();
  if (path == nullptr || path[0] == '\0') return false;
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end,
  // so nothing already in the file is overwritten, even by a second writer.
  g_log = CreateFileA(path, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
