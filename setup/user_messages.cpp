// The installer's one way to show a message box, and what an unattended run
// does instead.
#include "common/run_log.h"
#include "common/text.h"
#include "setup/setup_app.h"

namespace {

const char* Kind(UINT type) {
  if ((type & MB_TYPEMASK) == MB_YESNO) return "question";
  if ((type & MB_ICONMASK) == MB_ICONERROR) return "error";
  return "message";
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDYES: return "Yes";
    case IDNO: return "No";
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    default: return "none";
  }
}

}  // namespace

int SetupApp::AskUser(HWND owner, const char* text, UINT type) {
  if (zt::RunLogIsOpen()) {
    // One log line per message: its line breaks become blanks.
    char line[1200];
    zt::CopyText(line, text != nullptr ? text : "");
    for (char* p = line; *p != '\0'; ++p) {
      if (*p == '\n' || *p == '\r') *p = ' ';
    }
    zt::LogLine("%s: %s", Kind(type), line);
  }
  int answer;
  if (unattended.active) {
    answer = (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  } else {
    answer = MessageBoxA(owner, text, caption, type);
  }
  zt::LogLine("answer: %s%s", AnswerName(answer), unattended.active ? " (unattended)" : "");
  return answer;
}
