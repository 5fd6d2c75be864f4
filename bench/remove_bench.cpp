// bench_remove: emptying an installation with the uninstaller's two-pass
// deletion against a plain one-pass recursive delete.
//
//   bench_remove WORK_FOLDER RUNS [RESULTS_FILE]
//
// The tree: 2,500 files of 0 to 6,000 bytes in 50 nested folders (5 top
// folders, each with 3 subfolders, each of those with 2 more; 50 files in
// every folder): 2,550 entries, inside the deletion list's 2,560. Each round
// builds the tree afresh (not timed) and empties it once each way, the two
// ways alternating which goes first:
//   two_pass   DeletionList::DeleteFolderContents, the uninstaller's code
//              (FindFirstFileA/FindNextFileA into a list, then DeleteFileA
//              and RemoveDirectoryA in list order)
//   recursive  the same calls in one depth-first pass, each item deleted as
//              it is found, each folder removed after its contents
// After each way the folder must be empty; a run that leaves anything is
// reported as failed. One JSON line per way, in milliseconds.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/common/bench_stats.h"
#include "remover/deletion_list.h"

namespace {

constexpr int kTop = 5, kSub = 3, kSubSub = 2, kFilesPerFolder = 50;

int g_files = 0, g_folders = 0;

void FillFolder(const std::string& folder, unsigned* seed) {
  static char data[6000];
  for (int i = 0; i < kFilesPerFolder; ++i) {
    char name[32];
    snprintf(name, sizeof name, "\\file%02d.dat", i);
    HANDLE f = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    *seed = *seed * 1103515245u + 12345u;
    DWORD size = (*seed >> 8) % sizeof data, put = 0;
    if (f != INVALID_HANDLE_VALUE) {
      WriteFile(f, data, size, &put, nullptr);
      CloseHandle(f);
      ++g_files;
    }
  }
}

void BuildTree(const std::string& base) {
  g_files = g_folders = 0;
  unsigned seed = 7;
  for (int a = 0; a < kTop; ++a) {
    std::string top = base + "\\group" + std::to_string(a);
    CreateDirectoryA(top.c_str(), nullptr);
    ++g_folders;
    FillFolder(top, &seed);
    for (int b = 0; b < kSub; ++b) {
      std::string sub = top + "\\part" + std::to_string(b);
      CreateDirectoryA(sub.c_str(), nullptr);
      ++g_folders;
      FillFolder(sub, &seed);
      for (int c = 0; c < kSubSub; ++c) {
        std::string leaf = sub + "\\piece" + std::to_string(c);
        CreateDirectoryA(leaf.c_str(), nullptr);
        ++g_folders;
        FillFolder(leaf, &seed);
      }
    }
  }
}

// One pass: every item deleted as it is found, folders after their contents.
void RecursiveDelete(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string path = folder + "\\" + found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (found.cFileName[0] == '.') continue;
      RecursiveDelete(path);
      RemoveDirectoryA(path.c_str());
    } else {
      DeleteFileA(path.c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

bool IsEmpty(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    if (found.cFileName[0] != '.') empty = false;
  } while (empty && FindNextFileA(search, &found));
  FindClose(search);
  return empty;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_remove WORK_FOLDER RUNS [RESULTS]\n");
    return 1;
  }
  std::string base = argv[1];
  int runs = atoi(argv[2]);
  const char* results = argc > 3 ? argv[3] : nullptr;
  if (runs < 1) runs = 1;
  CreateDirectoryA(base.c_str(), nullptr);
  RecursiveDelete(base);

  DeletionList* list = new DeletionList;
  std::vector<double> two_pass, recursive;
  bool failed = false;
  for (int round = 0; round < runs + 1; ++round) {  // round 0 warms up
    for (int k = 0; k < 2; ++k) {
      bool use_list = ((round + k) % 2) == 0;
      BuildTree(base);
      if (g_files != kTop * (1 + kSub * (1 + kSubSub)) * kFilesPerFolder) failed = true;
      double start = bench::NowMs();
      if (use_list) {
        list->DeleteFolderContents(base.c_str());
      } else {
        RecursiveDelete(base);
      }
      double took = bench::NowMs() - start;
      if (!IsEmpty(base)) {
        failed = true;
        RecursiveDelete(base);
      }
      if (round > 0) (use_list ? two_pass : recursive).push_back(took);
    }
  }
  delete list;
  RemoveDirectoryA(base.c_str());
  if (failed) {
    fprintf(stderr, "bench_remove: the tree was not built or not emptied in full\n");
    return 1;
  }
  char extra[96];
  snprintf(extra, sizeof extra, "\"files\":%d,\"folders\":%d", g_files, g_folders);
  bench::Emit(bench::ResultLine("remove.two_pass", "ms", two_pass, extra), results);
  bench::Emit(bench::ResultLine("remove.recursive", "ms", recursive, extra), results);
  return 0;
}
