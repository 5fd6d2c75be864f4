// Sees every RegSetValueExA call that this test program's own code makes:
// the program's import of the function is pointed at a recorder, which notes
// the value name, type and the data size it was handed, then passes the call
// on unchanged to the real function. Wine stores a REG_SZ handed over without
// its terminator as if it had one, so the stored value cannot show a size
// that is one short; the size handed over does.
#ifndef ZEMTAR_TESTS_WIN_SUPPORT_REG_SET_RECORDER_H_
#define ZEMTAR_TESTS_WIN_SUPPORT_REG_SET_RECORDER_H_

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

class RegSetValueRecorder {
 public:
  struct Write {
    std::string name;
    DWORD type;
    DWORD size;        // as handed to RegSetValueExA
    std::string text;  // for REG_SZ: the data up to its first NUL
  };
  // Redirects the import for the recorder's lifetime; one at a time.
  RegSetValueRecorder();
  ~RegSetValueRecorder();
  RegSetValueRecorder(const RegSetValueRecorder&) = delete;
  RegSetValueRecorder& operator=(const RegSetValueRecorder&) = delete;

  bool installed() const { return slot_ != nullptr; }
  const std::vector<Write>& writes() const { return writes_; }

 private:
  static LSTATUS WINAPI Record(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                               const BYTE* data, DWORD size);
  void** slot_ = nullptr;
  void* original_ = nullptr;
  std::vector<Write> writes_;
};

}  // namespace testing_support

#endif  // ZEMTAR_TESTS_WIN_SUPPORT_REG_SET_RECORDER_H_
