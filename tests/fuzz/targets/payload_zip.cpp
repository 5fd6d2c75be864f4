// The packer's payload loader over a ZIP file, then every check rule over
// what it read: a ready payload archive is taken as it is.
#include <unistd.h>

#include "tests/fuzz/targets/fuzz_support.h"
#include "tools/zmtpack/check.h"
#include "tools/zmtpack/payload.h"
#include "tools/zmtpack/report.h"

namespace {

std::string* g_folder;
std::string* g_path;
FILE* g_null;

void RemoveScratch() {
  unlink(g_path->c_str());
  rmdir(g_folder->c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                       "/zemtar-fuzz-XXXXXX";
  if (mkdtemp(&folder[0]) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  g_folder = new std::string(folder);
  g_path = new std::string(folder + "/payload.zip");
  atexit(RemoveScratch);
  g_null = fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fopen(g_path->c_str(), "wb");
  if (file == nullptr) abort();
  fwrite(data, 1, size, file);
  fclose(file);
  zmtpack::Payload payload;
  zmtpack::Report report;
  if (zmtpack::LoadPayload(*g_path, &payload, &report)) {
    FUZZ_EXPECT(payload.archive.size() == size);
    zmtpack::CheckPayload(payload, &report);
  } else {
    FUZZ_EXPECT(report.errors() > 0);
  }
  report.Print(g_null);
  return 0;
}
