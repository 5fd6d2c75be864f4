// Every check rule of the packer over a setup.ini: the input is the
// setup.ini of the sample payload's other members, so the rules that compare
// listings with members and read the language files all run.
#include <dirent.h>

#include <algorithm>
#include <vector>

#include "tests/fuzz/targets/fuzz_support.h"
#include "tools/zmtpack/check.h"
#include "tools/zmtpack/payload.h"
#include "tools/zmtpack/report.h"

namespace {

std::vector<zmtpack::Member>* g_members;
FILE* g_null;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_members = new std::vector<zmtpack::Member>;
  const std::string folder = ZEMTAR_TOP "/sample/payload";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    fprintf(stderr, "cannot read %s\n", folder.c_str());
    abort();
  }
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "setup.ini") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  names.push_back("about.bmp");  // made by the build: a bitmap header stands in
  for (const std::string& name : names) {
    zmtpack::Member member;
    member.name = name;
    if (name == "about.bmp") {
      member.data = "BM" + std::string(62, '\0');
    } else if (!ReadSourceFile(folder + "/" + name, &member.data)) {
      fprintf(stderr, "cannot read %s\n", name.c_str());
      abort();
    }
    member.size = static_cast<uint32_t>(member.data.size());
    member.readable = true;
    g_members->push_back(member);
  }
  g_null = fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zmtpack::Payload payload;
  payload.path = "payload";
  payload.members = *g_members;
  zmtpack::Member ini;
  ini.name = "setup.ini";
  ini.data.assign(reinterpret_cast<const char*>(data), size);
  ini.size = static_cast<uint32_t>(size);
  ini.readable = true;
  payload.members.push_back(ini);
  zmtpack::Report report;
  zmtpack::CheckPayload(payload, &report);
  report.Print(g_null);
  return 0;
}
