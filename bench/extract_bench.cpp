// bench_extract: the installer's extraction path against the raw limits.
//
//   bench_extract ZLIBC_DLL PAYLOAD_ZIP WORK_FOLDER RUNS [RESULTS_FILE [LABEL]]
//
// The result lines are named "extract.WAY", or "extract_LABEL.WAY" with a
// label.
// Every member of PAYLOAD_ZIP is moved out RUNS times in each of these ways,
// the ways interleaved round by round so that a change in the machine's load
// touches all of them alike:
//   extract        SetupApp::ExtractMember for every member, with the archive
//                  opened as the installer opens it (OpenArchive, 8192 bytes)
//   unzip_memory   unzLocateFile + unzOpenCurrentFile + unzReadCurrentFile in
//                  8192-byte reads into memory + unzCloseCurrentFile; no file
//   copy_raw       the same bytes, already extracted, read and written into
//                  new files through ReadFile/WriteFile in 8192-byte chunks:
//                  file I/O without decompression
//   write_raw      the same bytes from memory written into new files
// and, to find where the time goes:
//   extract_64k    ExtractMember with a 65,536-byte archive buffer
//   locate_only    unzLocateFile for every member, nothing read
//   unzip_seq      as unzip_memory, but walking the members in archive order
//                  with unzGoToFirstFile/unzGoToNextFile instead of locating
//   extract_seq    the calls of ExtractMember (unzOpenCurrentFile, CreateFileA,
//                  8192-byte unzReadCurrentFile + WriteFile, CloseHandle,
//                  unzCloseCurrentFile) in archive order, without locating:
//                  what the extraction costs without the lookup by name
// Written files are created in fresh folders below WORK_FOLDER and deleted
// between rounds (not timed). Each way prints one JSON line (milliseconds per
// whole payload) with the payload's member count and bytes.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/common/bench_stats.h"
#include "payload/zip_library.h"
#include "setup/setup_app.h"

namespace {

constexpr DWORD kChunk = 8192;

struct Member {
  std::string name;
  uint32_t size = 0;
  uint32_t compressed = 0;
  std::vector<BYTE> data;
};

int Fail(const char* what) {
  fprintf(stderr, "bench_extract: %s\n", what);
  return 1;
}

// Deletes the plain files of |folder| and the folder itself.
void RemoveFlatFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA((folder + "\\" + found.cFileName).c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

bool ReadMemberToMemory(ZipLibrary* zip, unzFile handle, BYTE* buffer, uint64_t* bytes) {
  if (zip->unzOpenCurrentFile_(handle) != UNZ_OK) return false;
  int got;
  while ((got = zip->unzReadCurrentFile_(handle, buffer, kChunk)) > 0) *bytes += got;
  return zip->unzCloseCurrentFile_(handle) == UNZ_OK && got == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Fail("usage: bench_extract ZLIBC_DLL PAYLOAD_ZIP WORK_FOLDER RUNS [RESULTS]");
  const char* dll = argv[1];
  const char* zip_path = argv[2];
  std::string work = argv[3];
  int runs = atoi(argv[4]);
  const char* results = argc > 5 ? argv[5] : nullptr;
  std::string prefix = argc > 6 ? std::string("extract_") + argv[6] + "." : "extract.";
  if (runs < 1) runs = 1;
  CreateDirectoryA(work.c_str(), nullptr);

  SetupApp app(GetModuleHandleA(nullptr), "");
  g_app = &app;
  lstrcpynA(app.temp_folder, work.c_str(), sizeof app.temp_folder);
  app.zip_library = new ZipLibrary(dll);
  if (!app.zip_library->Acquire()) return Fail("cannot load the compression library");
  ZipLibrary* zip = app.zip_library;
  app.payload = zip->OpenArchive(zip_path, 8192);
  if (app.payload == nullptr) return Fail("cannot open the payload archive");
  ZipArchive* archive_8k = app.payload;
  ZipArchive* archive_64k = zip->OpenArchive(zip_path, 65536);
  if (archive_64k == nullptr) return Fail("cannot open the payload archive twice");

  // The member list, in archive order, with each member's bytes.
  std::vector<Member> members;
  unzFile handle = archive_8k->handle;
  for (int r = zip->unzGoToFirstFile_(handle); r == UNZ_OK; r = zip->unzGoToNextFile_(handle)) {
    char name[260];
    unz_file_info info;
    if (zip->unzGetCurrentFileInfo_(handle, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      return Fail("cannot read the member list");
    }
    Member m;
    m.name = name;
    m.size = static_cast<uint32_t>(info.uncompressed_size);
    m.compressed = static_cast<uint32_t>(info.compressed_size);
    m.data.resize(m.size);
    if (zip->unzOpenCurrentFile_(handle) != UNZ_OK ||
        (m.size > 0 && zip->unzReadCurrentFile_(handle, m.data.data(), m.size) !=
                           static_cast<int>(m.size)) ||
        zip->unzCloseCurrentFile_(handle) != UNZ_OK) {
      return Fail("cannot read a member");
    }
    members.push_back(m);
  }
  uint64_t total = 0, compressed = 0;
  for (const Member& m : members) total += m.size, compressed += m.compressed;

  // Source files for the raw copy: the members extracted once.
  std::string source = work + "\\source";
  RemoveFlatFolder(source);
  CreateDirectoryA(source.c_str(), nullptr);
  for (const Member& m : members) {
    if (!app.ExtractMember(nullptr, m.name.c_str(), source.c_str(), nullptr, nullptr)) {
      return Fail("the reference extraction failed");
    }
  }

  std::vector<BYTE> buffer(65536);
  int round = 0;
  std::string out;
  bool failed = false;

  struct Way {
    const char* name;
    bool writes;
    std::function<void()> body;
    std::vector<double> times;
  };
  std::vector<Way> ways;
  ways.push_back({"extract", true, [&] {
                    app.payload = archive_8k;
                    for (const Member& m : members) {
                      if (!app.ExtractMember(nullptr, m.name.c_str(), out.c_str(), nullptr,
                                             nullptr)) failed = true;
                    }
                  }, {}});
  ways.push_back({"unzip_memory", false, [&] {
                    uint64_t bytes = 0;
                    for (const Member& m : members) {
                      if (zip->unzLocateFile_(handle, m.name.c_str(), 2) != UNZ_OK ||
                          !ReadMemberToMemory(zip, handle, buffer.data(), &bytes)) failed = true;
                    }
                    if (bytes != total) failed = true;
                  }, {}});
  ways.push_back({"copy_raw", true, [&] {
                    for (const Member& m : members) {
                      HANDLE in = CreateFileA((source + "\\" + m.name).c_str(), GENERIC_READ,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
                      HANDLE to = CreateFileA((out + "\\" + m.name).c_str(), GENERIC_WRITE, 0,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                              nullptr);
                      if (in == INVALID_HANDLE_VALUE || to == INVALID_HANDLE_VALUE) failed = true;
                      DWORD got = 0, put = 0;
                      while (ReadFile(in, buffer.data(), kChunk, &got, nullptr) && got > 0) {
                        if (!WriteFile(to, buffer.data(), got, &put, nullptr) || put != got) {
                          failed = true;
                          break;
                        }
                      }
                      CloseHandle(in);
                      CloseHandle(to);
                    }
                  }, {}});
  ways.push_back({"write_raw", true, [&] {
                    for (const Member& m : members) {
                      HANDLE to = CreateFileA((out + "\\" + m.name).c_str(), GENERIC_WRITE, 0,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                              nullptr);
                      if (to == INVALID_HANDLE_VALUE) failed = true;
                      for (uint32_t done = 0; done < m.size;) {
                        DWORD chunk = m.size - done < kChunk ? m.size - done : kChunk;
                        DWORD put = 0;
                        if (!WriteFile(to, m.data.data() + done, chunk, &put, nullptr) ||
                            put != chunk) {
                          failed = true;
                          break;
                        }
                        done += chunk;
                      }
                      CloseHandle(to);
                    }
                  }, {}});
  ways.push_back({"extract_64k", true, [&] {
                    app.payload = archive_64k;
                    for (const Member& m : members) {
                      if (!app.ExtractMember(nullptr, m.name.c_str(), out.c_str(), nullptr,
                                             nullptr)) failed = true;
                    }
                    app.payload = archive_8k;
                  }, {}});
  ways.push_back({"locate_only", false, [&] {
                    for (const Member& m : members) {
                      if (zip->unzLocateFile_(handle, m.name.c_str(), 2) != UNZ_OK) failed = true;
                    }
                  }, {}});
  ways.push_back({"unzip_seq", false, [&] {
                    uint64_t bytes = 0;
                    for (int r = zip->unzGoToFirstFile_(handle); r == UNZ_OK;
                         r = zip->unzGoToNextFile_(handle)) {
                      if (!ReadMemberToMemory(zip, handle, buffer.data(), &bytes)) failed = true;
                    }
                    if (bytes != total) failed = true;
                  }, {}});

  ways.push_back({"extract_seq", true, [&] {
                    size_t index = 0;
                    for (int r = zip->unzGoToFirstFile_(handle); r == UNZ_OK;
                         r = zip->unzGoToNextFile_(handle), ++index) {
                      if (zip->unzOpenCurrentFile_(handle) != UNZ_OK) failed = true;
                      HANDLE to = CreateFileA((out + "\\" + members[index].name).c_str(),
                                              GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
                      if (to == INVALID_HANDLE_VALUE) failed = true;
                      uint32_t size = members[index].size;
                      for (uint32_t done = 0; done < size;) {
                        uint32_t chunk = size - done < kChunk ? size - done : kChunk;
                        DWORD put = 0;
                        if (zip->unzReadCurrentFile_(handle, buffer.data(), chunk) !=
                                static_cast<int>(chunk) ||
                            !WriteFile(to, buffer.data(), chunk, &put, nullptr) || put != chunk) {
                          failed = true;
                          break;
                        }
                        done += chunk;
                      }
                      CloseHandle(to);
                      if (zip->unzCloseCurrentFile_(handle) != UNZ_OK) failed = true;
                    }
                  }, {}});

  for (round = 0; round < runs + 1; ++round) {  // round 0 warms the caches
    for (size_t k = 0; k < ways.size(); ++k) {
      Way& way = ways[(k + round) % ways.size()];
      char folder[64];
      snprintf(folder, sizeof folder, "\\out_%s", way.name);
      out = work + folder;
      if (way.writes) {
        RemoveFlatFolder(out);
        CreateDirectoryA(out.c_str(), nullptr);
      }
      double start = bench::NowMs();
      way.body();
      double took = bench::NowMs() - start;
      if (round > 0) way.times.push_back(took);
      if (way.writes) RemoveFlatFolder(out);
    }
  }
  app.payload = archive_8k;
  zip->CloseArchive(archive_64k);
  RemoveFlatFolder(source);
  if (failed) return Fail("a member could not be moved out");

  char extra[160];
  snprintf(extra, sizeof extra, "\"members\":%u,\"bytes\":%llu,\"compressed\":%llu",
           static_cast<unsigned>(members.size()), static_cast<unsigned long long>(total),
           static_cast<unsigned long long>(compressed));
  for (const Way& way : ways) {
    bench::Emit(bench::ResultLine(prefix + way.name, "ms", way.times, extra),
                results);
  }
  return 0;
}
