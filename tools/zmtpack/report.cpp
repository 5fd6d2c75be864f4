#include "tools/zmtpack/report.h"

#include <stdarg.h>

#include <algorithm>

namespace zmtpack {

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length) + 1);
    vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

void Report::Add(Severity severity, const std::string& file, int line,
                 const std::string& section, const std::string& key,
                 const std::string& text) {
  if (strict_ && severity == Severity::kWarning) {
    findings_.push_back(Finding{Severity::kError, file, line, section, key, text + " [--strict]"});
    ++errors_;
    return;
  }
  findings_.push_back(Finding{severity, file, line, section, key, text});
  if (severity == Severity::kError) {
    ++errors_;
  } else {
    ++warnings_;
  }
}

void Report::Print(FILE* out) const {
  // Findings of one file stay together in the order the files were first
  // named; inside a file they are ordered by line.
  std::vector<std::string> files;
  for (const Finding& f : findings_) {
    if (std::find(files.begin(), files.end(), f.file) == files.end()) {
      files.push_back(f.file);
    }
  }
  std::vector<const Finding*> ordered;
  for (const Finding& f : findings_) ordered.push_back(&f);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&files](const Finding* a, const Finding* b) {
                     size_t fa = std::find(files.begin(), files.end(), a->file) - files.begin();
                     size_t fb = std::find(files.begin(), files.end(), b->file) - files.begin();
                     if (fa != fb) return fa < fb;
                     return a->line < b->line;
                   });
  for (const Finding* f : ordered) {
    std::string where = f->file;
    if (f->line > 0) where += Format(":%d", f->line);
    std::string context;
    if (!f->section.empty()) context += "[" + f->section + "] ";
    if (!f->key.empty()) context += f->key + ": ";
    fprintf(out, "%s: %s: %s%s\n", where.c_str(),
            f->severity == Severity::kError ? "error" : "warning", context.c_str(),
            f->text.c_str());
  }
}

}  // namespace zmtpack
