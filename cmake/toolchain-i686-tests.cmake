# 32-bit test build (make test-i686): the shipping target with the posix
# thread model, because GoogleTest needs std::mutex. Its programs stay in its
# own tree; the end-to-end tests drive the shipping files in dist/ instead
# (ZEMTAR_UNDER_TEST), and everything runs in the emulated x86 machine.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(ZEMTAR_WIN_TESTS ON)
