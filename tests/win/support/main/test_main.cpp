// main() of every Windows test program: GoogleTest's, run on a desktop held
// open for the whole run (desktop_hold.h).
#include <windows.h>

#include <stdio.h>

#include <gtest/gtest.h>

#include "tests/win/support/desktop_hold.h"

int main(int argc, char** argv) {
  if (!testing_support::HoldDesktop()) {
    fprintf(stderr, "test main: no thread to hold the desktop (%lu)\n", GetLastError());
    return 2;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
