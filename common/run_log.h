// The run log of both programs: one per process, opened when the command line
// names one (/LOG="file"). Each line is code page 1252 text that starts with a
// local timestamp ("2026-12-16 15:16:27.123 ") and ends with CRLF. The file is
// appended to, never truncated. A log that cannot be opened or written is not
// a failure of the run: every call below then does nothing.
#ifndef ZEMTAR_COMMON_RUN_LOG_H_
#define ZEMTAR_COMMON_RUN_LOG_H_

#include <stdarg.h>

namespace zt {

// Opens |path| for appending (created when missing). Returns false when it
// cannot be opened; the log then stays closed. A second open closes the first.
bool OpenRunLog(const char* path);

// True while a log is open.
bool RunLogIsOpen();

// Writes one line: timestamp, the text formatted as FormatText does (%s, %c,
// %d, %u, %x, %X, %%), CRLF. A line longer than 2,047 bytes is cut there.
void LogLine(const char* format, ...);
void LogLineV(const char* format, va_list args);

// Closes the log; later lines are dropped.
void CloseRunLog();

}  // namespace zt

#endif  // ZEMTAR_COMMON_RUN_LOG_H_
