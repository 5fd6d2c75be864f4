// The installer's check of listed file and folder names, against the
// packer's account of what the installer refuses: both must agree on every
// name, or the packer passes names the installer stops on (or the reverse).
#include "install/dest_name.h"
#include "tests/fuzz/targets/fuzz_support.h"
#include "tools/zmtpack/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzText name(data, size);
  bool plain = IsPlainName(name.get());
  bool installer_refuses = false;
  std::string problem = zmtpack::RefusedDestination(name.get(), &installer_refuses);
  FUZZ_EXPECT(installer_refuses == !plain);
  if (installer_refuses) FUZZ_EXPECT(!problem.empty());
  if (plain) {
    FUZZ_EXPECT(strpbrk(name.get(), "\\/:") == nullptr);
    FUZZ_EXPECT(strstr(name.get(), "..") == nullptr);
  }
  return 0;
}
