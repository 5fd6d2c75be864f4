// Timing and reporting shared by the benchmark programs: a QueryPerformance-
// Counter clock in milliseconds, and one JSON line per measured quantity
// (median, min, max and every run) on stdout or appended to a file.
#ifndef ZEMTAR_BENCH_COMMON_BENCH_STATS_H_
#define ZEMTAR_BENCH_COMMON_BENCH_STATS_H_

#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// Milliseconds since an arbitrary start, from the performance counter.
inline double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

struct Summary {
  double median = 0, min = 0, max = 0;
};

inline Summary Summarise(std::vector<double> values) {
  Summary s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
  s.min = values.front();
  s.max = values.back();
  return s;
}

// One result line: {"name":..,"unit":..,"runs":n,"median":..,"min":..,
// "max":..,"values":[..]} plus optional extra "key":value text (already
// JSON, without the leading comma).
inline std::string ResultLine(const std::string& name, const std::string& unit,
                              const std::vector<double>& values,
                              const std::string& extra = "") {
  Summary s = Summarise(values);
  char head[512];
  snprintf(head, sizeof head,
           "{\"name\":\"%s\",\"unit\":\"%s\",\"runs\":%u,\"median\":%.3f,\"min\":%.3f,"
           "\"max\":%.3f,\"values\":[",
           name.c_str(), unit.c_str(), static_cast<unsigned>(values.size()), s.median, s.min,
           s.max);
  std::string line = head;
  for (size_t i = 0; i < values.size(); ++i) {
    char v[32];
    snprintf(v, sizeof v, "%s%.3f", i ? "," : "", values[i]);
    line += v;
  }
  line += "]";
  if (!extra.empty()) line += "," + extra;
  line += "}";
  return line;
}

// Writes |line| and a line break to stdout, and appends it to |file| when
// one is given.
inline void Emit(const std::string& line, const char* file = nullptr) {
  printf("%s\n", line.c_str());
  fflush(stdout);
  if (file != nullptr && file[0] != '\0') {
    FILE* f = fopen(file, "ab");
    if (f != nullptr) {
      fprintf(f, "%s\n", line.c_str());
      fclose(f);
    }
  }
}

}  // namespace bench

#endif  // ZEMTAR_BENCH_COMMON_BENCH_STATS_H_
