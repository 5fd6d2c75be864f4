// The unattended command lines of both programs: the word splitter, the
// switch matcher and the two option parsers over any command line.
#include "common/command_words.h"
#include "remover/removal_options.h"
#include "setup/unattended_options.h"
#include "tests/fuzz/targets/fuzz_support.h"

namespace {

// Every value the parse stored is terminated inside its buffer.
template <size_t N>
void ExpectTerminated(const char (&value)[N]) {
  FUZZ_EXPECT(strnlen(value, N) < N);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzText line(data + 1, size - 1);

  // Words, into a buffer as small as the first byte says.
  size_t capacity = 1 + data[0] % 32;
  char* word = static_cast<char*>(malloc(capacity));
  const char* cursor = line.get();
  size_t words = 0;
  bool cut = false;
  while (zt::NextWord(&cursor, word, capacity, &cut)) {
    FUZZ_EXPECT(strnlen(word, capacity) < capacity);
    FUZZ_EXPECT(cursor >= line.get() && cursor <= line.get() + line.length());
    const char* value = nullptr;
    if (zt::MatchSwitch(word, "DIR", &value) && value != nullptr) {
      FUZZ_EXPECT(value > word && value <= word + strlen(word));
    }
    FUZZ_EXPECT(++words <= line.length());
  }
  free(word);

  UnattendedOptions setup;
  bool setup_ok = ParseUnattendedOptions(line.get(), &setup);
  ExpectTerminated(setup.dir);
  ExpectTerminated(setup.lang);
  ExpectTerminated(setup.ini);
  ExpectTerminated(setup.data_dir);
  ExpectTerminated(setup.temp_dir);
  ExpectTerminated(setup.log);
  ExpectTerminated(setup.refused);
  // A refused command line names what it refused.
  if (!setup_ok) FUZZ_EXPECT(setup.refused[0] != '\0');

  RemovalOptions removal;
  bool removal_ok = ParseRemovalOptions(line.get(), &removal);
  ExpectTerminated(removal.log);
  // A silent removal that was accepted removes something.
  if (removal_ok && removal.silent) FUZZ_EXPECT(removal.client || removal.servers);
  return 0;
}
