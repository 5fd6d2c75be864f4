// zmtpack info over any file as a finished installer: the marker, the
// certificate table, the payload's members and its check, printed.
#include "tests/fuzz/targets/fuzz_support.h"
#include "tools/zmtpack/info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string image(reinterpret_cast<const char*>(data), size);
  FILE* sink = fopen("/dev/null", "w");
  if (sink == nullptr) return 0;
  int status = zmtpack::PrintInstallerInfo("installer", image, (size & 1) != 0, sink, sink);
  fclose(sink);
  FUZZ_EXPECT(status == 0 || status == 1);
  return 0;
}
