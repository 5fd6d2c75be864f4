# Windows programs (i686 shipping build, x86_64 test build).
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/zlib_sources.cmake)

if(ZEMTAR_TARGET_BITS EQUAL 32)
  set(ZEMTAR_OUT ${ZEMTAR_DIST})
else()
  set(ZEMTAR_OUT ${ZEMTAR_DIST}/x64)
endif()
file(MAKE_DIRECTORY ${ZEMTAR_OUT} ${ZEMTAR_OUT}/stub)

set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${ZEMTAR_TOP} --codepage=1252")
set(CMAKE_C_FLAGS_INIT "")
set(CMAKE_BUILD_TYPE "" CACHE STRING "" FORCE)

# Flags of the programs: small, no exceptions, no RTTI, ANSI, static runtime.
# No -fdata-sections: with it mingw's GCC puts zero-filled globals (the
# listing and text buffers) in .data, as bytes of the file; without it they go
# to .bss, which saves 2 KiB of the stub against about 100 bytes of constants
# that --gc-sections could otherwise drop.
add_library(program_flags INTERFACE)
target_compile_options(program_flags INTERFACE
  -Os -ffunction-sections -Wall -Wextra -Wno-unused-parameter
  -Wno-cast-function-type -Wno-missing-field-initializers
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>)
target_compile_definitions(program_flags INTERFACE
  WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501 _WIN32_IE=0x0500)
if(ZEMTAR_TARGET_BITS EQUAL 32)
  # Nothing unwinds through the programs' code: no unwind tables.
  target_compile_options(program_flags INTERFACE -fno-asynchronous-unwind-tables)
endif()
target_include_directories(program_flags INTERFACE ${ZEMTAR_TOP} ${ZLIB_INCLUDE_DIRS})
target_link_options(program_flags INTERFACE
  -static -static-libgcc -static-libstdc++ -Wl,--gc-sections -Wl,--no-insert-timestamp -s)

# lz32 is bound at run time from the system folder (payload/embedded_file.cpp).
set(SYSTEM_LIBS ole32 oleaut32 uuid shell32 shlwapi comdlg32 comctl32 gdi32 user32 advapi32 kernel32)

# --- zlibc.dll: zlib + minizip, cdecl exports by plain name -----------------
# Only what the archive functions need: no gz* file functions, no one-shot
# compress/uncompress; CRC tables built at first use; no C runtime start-up.
set(ZLIBC_SOURCES ${ZLIB_CORE_SOURCES})
list(FILTER ZLIBC_SOURCES EXCLUDE REGEX "/(gz[a-z]+|compress|uncompr)\\.c$")
# minizip's reader is compiled through payload/zlibc_unzip.c, which adds an
# index of the member names for unzLocateFile.
set(ZLIBC_MINIZIP_SOURCES ${MINIZIP_SOURCES})
list(FILTER ZLIBC_MINIZIP_SOURCES EXCLUDE REGEX "/unzip\\.c$")
add_library(zlibc SHARED ${ZLIBC_SOURCES} ${ZLIBC_MINIZIP_SOURCES}
            ${ZEMTAR_TOP}/payload/zlibc_unzip.c ${ZEMTAR_TOP}/payload/member_index.c
            ${ZEMTAR_TOP}/payload/zlibc_entry.c ${ZEMTAR_TOP}/payload/zlibc.def)
set_target_properties(zlibc PROPERTIES PREFIX "" OUTPUT_NAME zlibc)
target_include_directories(zlibc PRIVATE ${ZLIB_INCLUDE_DIRS} ${ZEMTAR_TOP})
target_compile_definitions(zlibc PRIVATE NOCRYPT NOUNCRYPT DYNAMIC_CRC_TABLE)
target_compile_options(zlibc PRIVATE -Os -ffunction-sections -fdata-sections
                       -fno-asynchronous-unwind-tables -fno-ident -w)
if(ZEMTAR_TARGET_BITS EQUAL 32)
  target_compile_options(zlibc PRIVATE -mpreferred-stack-boundary=2)
  set(ZLIBC_ENTRY _ZlibcEntry@12)
else()
  set(ZLIBC_ENTRY ZlibcEntry)
endif()
target_link_options(zlibc PRIVATE -nostartfiles -Wl,-e,${ZLIBC_ENTRY} -static-libgcc
                    -Wl,--gc-sections -Wl,--no-insert-timestamp -s)
target_link_libraries(zlibc PRIVATE msvcrt kernel32 gcc)
# mingw's GCC puts zero-filled variables in .data sections under
# -fdata-sections; without it the CRC tables made at first use go to .bss
# and cost no bytes in the file or the block (about 1.3 KiB of the block).
set_source_files_properties(${ZLIB_SOURCE_DIR}/crc32.c PROPERTIES COMPILE_OPTIONS -fno-data-sections)

# The digest of every held working file, the 3 MiB payload copy twice over:
# at -O2 it hashes about 1.6 times as fast as at -Os, for 352 bytes of code.
set_source_files_properties(${ZEMTAR_TOP}/common/sha256.cpp PROPERTIES COMPILE_OPTIONS -O2)

# --- the embedded block: SZDD-compressed zlibc.dll with its length word and
#     the SHA-256 digest of the expanded library ------------------------------
set(LIBRARY_BLOCK_CPP ${CMAKE_CURRENT_BINARY_DIR}/generated/library_block.cpp)
add_custom_command(
  OUTPUT ${LIBRARY_BLOCK_CPP}
  COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:zlibc> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/generated
          -DOUT=${LIBRARY_BLOCK_CPP} -P ${ZEMTAR_TOP}/resources/embed_library.cmake
  DEPENDS zlibc ${ZEMTAR_TOP}/resources/embed_library.cmake
  COMMENT "Compressing zlibc.dll into the installer's data")
add_custom_target(library_block DEPENDS ${LIBRARY_BLOCK_CPP})

# --- installer core: everything but the entry point -------------------------
file(GLOB SETUP_CORE_SOURCES CONFIGURE_DEPENDS
  ${ZEMTAR_TOP}/common/*.cpp ${ZEMTAR_TOP}/setup/*.cpp ${ZEMTAR_TOP}/payload/*.cpp
  ${ZEMTAR_TOP}/wizard/*.cpp ${ZEMTAR_TOP}/install/*.cpp)
list(REMOVE_ITEM SETUP_CORE_SOURCES ${ZEMTAR_TOP}/setup/main.cpp)
add_library(setup_core STATIC ${SETUP_CORE_SOURCES} ${LIBRARY_BLOCK_CPP})
target_link_libraries(setup_core PUBLIC program_flags ${SYSTEM_LIBS})
add_dependencies(setup_core library_block)

add_executable(zmtsetup WIN32 ${ZEMTAR_TOP}/setup/main.cpp ${ZEMTAR_TOP}/resources/zmtsetup.rc
               ${ZEMTAR_TOP}/resources/zmtsetup_info.rc ${ZEMTAR_TOP}/common/runtime/program_runtime.cpp)
target_link_libraries(zmtsetup PRIVATE setup_core)
set_target_properties(zmtsetup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEMTAR_OUT}/stub)

# --- uninstaller -------------------------------------------------------------
if(EXISTS ${ZEMTAR_TOP}/remover/main.cpp)
file(GLOB REMOVER_CORE_SOURCES CONFIGURE_DEPENDS ${ZEMTAR_TOP}/common/*.cpp ${ZEMTAR_TOP}/remover/*.cpp)
list(REMOVE_ITEM REMOVER_CORE_SOURCES ${ZEMTAR_TOP}/remover/main.cpp)
add_library(remover_core STATIC ${REMOVER_CORE_SOURCES})
target_link_libraries(remover_core PUBLIC program_flags ${SYSTEM_LIBS})
add_executable(zmtremov WIN32 ${ZEMTAR_TOP}/remover/main.cpp ${ZEMTAR_TOP}/resources/zmtremov.rc
               ${ZEMTAR_TOP}/resources/zmtremov_info.rc ${ZEMTAR_TOP}/common/runtime/program_runtime.cpp)
target_link_libraries(zmtremov PRIVATE remover_core)
set_target_properties(zmtremov PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEMTAR_OUT})
endif()
add_subdirectory(${ZEMTAR_TOP}/tests/standins/zmtsvc ${CMAKE_CURRENT_BINARY_DIR}/standins/zmtsvc)  # stand-in zmtsvc.dll for the uninstaller tests

# --- sample payload and the finished installer --------------------------------
if(EXISTS ${ZEMTAR_TOP}/sample/CMakeLists.txt)
  add_subdirectory(${ZEMTAR_TOP}/sample ${CMAKE_CURRENT_BINARY_DIR}/sample)
endif()

# --- tests: the 64-bit build under wine64 here; the 32-bit test build
#     (cmake/toolchain-i686-tests.cmake) in the emulated x86 machine ---------
# The installer and uninstaller that the end-to-end tests drive.
set(ZEMTAR_UNDER_TEST ${ZEMTAR_OUT} CACHE PATH "folder of the zmtsetup.exe and zmtremov.exe driven end to end")
if(ZEMTAR_TARGET_BITS EQUAL 64 OR ZEMTAR_WIN_TESTS)
  add_subdirectory(${ZEMTAR_TOP}/tests/win ${CMAKE_CURRENT_BINARY_DIR}/tests)
endif()

# --- benchmarks: built only on request (-DZEMTAR_BENCH=ON), run by bench/run.sh
if(EXISTS ${ZEMTAR_TOP}/bench/CMakeLists.txt AND ZEMTAR_BENCH)
  add_subdirectory(${ZEMTAR_TOP}/bench ${CMAKE_CURRENT_BINARY_DIR}/bench)
endif()
