/*
 * Reads the factor from the environment once, caches it, and multiplies test limits by it, leaving
 * 0 and INFINITE unchanged.
 */
#include "tests/win/support/time_scale.h"

#include <stdlib.h>

namespace testing_support {

namespace {

DWORD ReadTimeScale() {
  char text[16] = {0};
  DWORD n = GetEnvironmentVariableA("ZEMTAR_TEST_TIME_SCALE", text, sizeof text);
  if (n == 0 || n >= sizeof text) return 1;
  char* end = nullptr;
  long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 100) return 1;
  return static_cast<DWORD>(value);
}

}  // namespace

DWORD TimeScale() {
  static const DWORD scale = ReadTimeScale();
  return scale;
}

DWORD ScaledMs(DWORD ms) {
  if (ms == 0 || ms == INFINITE) return ms;
  ULONGLONG scaled = static_cast<ULONGLONG>(ms) * TimeScale();
  // Products that reach INFINITE are capped one below it; for example, 50000000 ms times 100 gives
  // INFINITE - 1 rather than an endless wait.
  return scaled >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(scaled);
}

}  // namespace testing_support
