# Host build: the packer and the tests of the pure text and format logic.
include(${CMAKE_CURRENT_LIST_DIR}/zlib_sources.cmake)
find_package(GTest REQUIRED)

add_compile_options(-Wall -Wextra -O2)

# zlib + minizip for the packer (the same sources the installer's library uses).
add_library(host_zlib STATIC ${ZLIB_CORE_SOURCES} ${MINIZIP_SOURCES})
target_include_directories(host_zlib PUBLIC ${ZLIB_INCLUDE_DIRS})
target_compile_definitions(host_zlib PRIVATE NOCRYPT NOUNCRYPT _LARGEFILE64_SOURCE HAVE_UNISTD_H)
target_compile_options(host_zlib PRIVATE -w)

# Pure logic that builds natively: files that include no Windows header.
set(HOST_PURE_SOURCES ${ZEMTAR_TOP}/common/text.cpp)
foreach(f payload/marker.cpp setup/command_line.cpp setup/escapes.cpp
          install/section_walk.cpp install/dest_name.cpp install/version_hex.cpp
          common/sha256.cpp remover/protected_paths.cpp remover/path_forms.cpp
          setup/text_conversions.cpp payload/member_index.c)
  if(EXISTS ${ZEMTAR_TOP}/${f})
    list(APPEND HOST_PURE_SOURCES ${ZEMTAR_TOP}/${f})
  endif()
endforeach()
# The unattended command lines of both programs.
foreach(f common/command_words.cpp setup/unattended_options.cpp remover/removal_options.cpp)
  list(APPEND HOST_PURE_SOURCES ${ZEMTAR_TOP}/${f})
endforeach()
add_library(host_pure STATIC ${HOST_PURE_SOURCES})
target_include_directories(host_pure PUBLIC ${ZEMTAR_TOP})

# The fuzzing tree (build/fuzz, clang with sanitizers) builds the same pure
# logic and the packer's readers into its fuzz targets, and nothing else.
if(ZEMTAR_FUZZ)
  add_subdirectory(${ZEMTAR_TOP}/tests/fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
  return()
endif()

if(EXISTS ${ZEMTAR_TOP}/tools/zmtpack/CMakeLists.txt)
  add_subdirectory(${ZEMTAR_TOP}/tools/zmtpack ${CMAKE_CURRENT_BINARY_DIR}/zmtpack)
endif()

add_subdirectory(${ZEMTAR_TOP}/tests/host ${CMAKE_CURRENT_BINARY_DIR}/tests)
