// How long a test may wait for the programs it drives. The limits written in
// the tests fit this machine; a slower one (an emulated x86 machine runs
// everything many times slower) stretches them all by one whole factor, the
// environment variable ZEMTAR_TEST_TIME_SCALE (1 when unset or not a whole
// number from 1 to 100). Only the tests' own limits are stretched: what the
// programs time themselves is never changed.
#ifndef ZEMTAR_TESTS_WIN_SUPPORT_TIME_SCALE_H_
#define ZEMTAR_TESTS_WIN_SUPPORT_TIME_SCALE_H_

#include <windows.h>

namespace testing_support {

// The factor, read once.
DWORD TimeScale();
// |ms| times TimeScale(); 0 and INFINITE stay as they are.
DWORD ScaledMs(DWORD ms);

}  // namespace testing_support

#endif  // ZEMTAR_TESTS_WIN_SUPPORT_TIME_SCALE_H_
