// Findings of the packer: each with its severity, the file it concerns, and
// where known the line, section and key, printed the way compilers print
// diagnostics so that editors can jump to them.
#ifndef ZEMTAR_TOOLS_ZMTPACK_REPORT_H_
#define ZEMTAR_TOOLS_ZMTPACK_REPORT_H_

#include <stdio.h>

#include <string>
#include <vector>

namespace zmtpack {

enum class Severity { kWarning, kError };

struct Finding {
  Severity severity;
  std::string file;     // "setup.ini", the payload path, the stub path
  int line;             // 1-based; 0 when the finding has no line
  std::string section;  // without brackets; empty when none
  std::string key;      // empty when none
  std::string text;
};

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Report {
 public:
  void Add(Severity severity, const std::string& file, int line,
           const std::string& section, const std::string& key,
           const std::string& text);
  void Error(const std::string& file, int line, const std::string& section,
             const std::string& key, const std::string& text) {
    Add(Severity::kError, file, line, section, key, text);
  }
  void Warning(const std::string& file, int line, const std::string& section,
               const std::string& key, const std::string& text) {
    Add(Severity::kWarning, file, line, section, key, text);
  }

  // With strict set, every warning added afterwards is counted and printed
  // as an error, marked "[--strict]" (the convention of compilers' -Werror).
  void set_strict(bool strict) { strict_ = strict; }

  int errors() const { return errors_; }
  int warnings() const { return warnings_; }
  const std::vector<Finding>& findings() const { return findings_; }

  // Prints every finding, ordered by file and line (findings without a line
  // first, in the order they were found), one per line:
  //   FILE[:LINE]: error|warning: [SECTION] KEY: TEXT
  void Print(FILE* out) const;

 private:
  std::vector<Finding> findings_;
  int errors_ = 0;
  int warnings_ = 0;
  bool strict_ = false;
};

}  // namespace zmtpack

#endif  // ZEMTAR_TOOLS_ZMTPACK_REPORT_H_
