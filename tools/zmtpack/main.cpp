// zmtpack: builds a finished installer from the installer without payload
// and a payload, and checks payloads before they ship.
//
//   zmtpack STUB PAYLOAD OUT.exe   check PAYLOAD, then append its archive to
//                                  STUB and fill in the marker -> OUT.exe
//   zmtpack check PAYLOAD          report every problem the installer would
//                                  meet with PAYLOAD
//   zmtpack zip PAYLOAD OUT.zip    check PAYLOAD, then write its archive alone
//   zmtpack info INSTALLER         what a finished installer holds
//
// --strict (before or after the command) makes every warning an error.
// PAYLOAD is a folder (every file becomes a flat, deflated member) or a ready
// ZIP archive (appended as it is). Exit status: 0 success (warnings may have
// been printed), 1 errors found or the job refused, 2 wrong command line.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tools/zmtpack/check.h"
#include "tools/zmtpack/info.h"
#include "tools/zmtpack/payload.h"
#include "tools/zmtpack/report.h"
#include "tools/zmtpack/stub.h"

namespace {

using zmtpack::Report;

bool g_strict = false;  // --strict: warnings count as errors

void PrintUsage(FILE* out) {
  fputs(
      "usage: zmtpack [--strict] STUB PAYLOAD OUT.exe   pack PAYLOAD onto the installer STUB\n"
      "       zmtpack [--strict] check PAYLOAD          report every problem the installer would meet\n"
      "       zmtpack [--strict] zip PAYLOAD OUT.zip    write the payload archive alone\n"
      "       zmtpack info INSTALLER                    what a finished installer holds\n"
      "PAYLOAD is a folder of plain files or a ready ZIP archive. Errors refuse the job,\n"
      "warnings do not; --strict makes every warning an error.\n",
      out);
}

// Loads and checks the payload; prints the findings to |out|. True when the
// payload has no errors.
bool LoadAndCheck(const char* path, zmtpack::Payload* payload, FILE* out) {
  Report report;
  report.set_strict(g_strict);
  if (zmtpack::LoadPayload(path, payload, &report)) {
    zmtpack::CheckPayload(*payload, &report);
  }
  report.Print(out);
  zmtpack::PrintSummary(out, *payload, report);
  return report.errors() == 0;
}

int Check(const char* path) {
  zmtpack::Payload payload;
  return LoadAndCheck(path, &payload, stdout) ? 0 : 1;
}

int Zip(const char* path, const char* out) {
  zmtpack::Payload payload;
  if (!LoadAndCheck(path, &payload, stderr)) {
    fprintf(stderr, "zmtpack: refusing to write %s: the payload has errors\n", out);
    return 1;
  }
  std::string error;
  if (!zmtpack::WriteFileAtomic(out, payload.archive, 0644, &error)) {
    fprintf(stderr, "zmtpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// What a finished installer holds (tools/zmtpack/info.cpp).
int Info(const char* path) {
  std::string image;
  if (!zmtpack::ReadWholeFile(path, &image)) {
    fprintf(stderr, "zmtpack: %s: cannot read the installer\n", path);
    return 1;
  }
  return zmtpack::PrintInstallerInfo(path, image, g_strict, stdout, stderr);
}

int Pack(const char* stub_path, const char* payload_path, const char* out) {
  Report report;
  std::string image;
  size_t position = 0;
  bool stub_ok = false;
  if (!zmtpack::ReadWholeFile(stub_path, &image)) {
    report.Error(stub_path, 0, "", "", "cannot read the stub");
  } else {
    stub_ok = zmtpack::FindStubMarker(image, stub_path, &position, &report) &&
              zmtpack::CheckStubUnsigned(image, stub_path, &report);
  }
  report.Print(stderr);

  zmtpack::Payload payload;
  bool payload_ok = LoadAndCheck(payload_path, &payload, stderr);
  if (!stub_ok || !payload_ok) {
    fprintf(stderr, "zmtpack: refusing to write %s\n", out);
    return 1;
  }
  Report build;
  std::string installer;
  if (!zmtpack::BuildInstaller(image, position, payload.archive, stub_path, &installer, &build)) {
    build.Print(stderr);
    fprintf(stderr, "zmtpack: refusing to write %s\n", out);
    return 1;
  }
  std::string error;
  if (!zmtpack::WriteFileAtomic(out, installer, 0755, &error)) {
    fprintf(stderr, "zmtpack: %s\n", error.c_str());
    return 1;
  }
  fprintf(stderr, "zmtpack: wrote %s: stub %zu bytes, payload at 0x%08zx, %zu bytes\n", out,
          image.size(), image.size(), payload.archive.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--strict") == 0) {
      g_strict = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  size_t n = args.size();
  if (n == 1 && (strcmp(args[0], "-h") == 0 || strcmp(args[0], "--help") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (n == 2 && strcmp(args[0], "check") == 0) return Check(args[1]);
  if (n == 2 && strcmp(args[0], "info") == 0) return Info(args[1]);
  if (n == 3 && strcmp(args[0], "zip") == 0) return Zip(args[1], args[2]);
  if (n == 3 && strcmp(args[0], "check") != 0 && strcmp(args[0], "info") != 0) {
    return Pack(args[0], args[1], args[2]);
  }
  PrintUsage(stderr);
  return 2;
}
