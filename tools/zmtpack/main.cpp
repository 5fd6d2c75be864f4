// zmtpack: builds a finished installer from the installer without payload
// and a payload, and checks payloads before they ship.
//
//   zmtpack STUB PAYLOAD OUT.exe   check PAYLOAD, then append its archive to
//                                  STUB and fill in the marker -> OUT.exe
//   zmtpack check PAYLOAD          report every problem the installer would
//                                  meet with PAYLOAD
//   zmtpack zip PAYLOAD OUT.zip    check PAYLOAD, then write its archive alone
//
// PAYLOAD is a folder (every file becomes a flat, deflated member) or a ready
// ZIP archive (appended as it is). Exit status: 0 success (warnings may have
// been printed), 1 errors found or the job refused, 2 wrong command line.
#include <stdio.h>
#include <string.h>

#include <string>

#include "tools/zmtpack/check.h"
#include "tools/zmtpack/payload.h"
#include "tools/zmtpack/report.h"
#include "tools/zmtpack/stub.h"

namespace {

using zmtpack::Report;

void PrintUsage(FILE* out) {
  fputs(
      "usage: zmtpack STUB PAYLOAD OUT.exe   pack PAYLOAD onto the installer STUB\n"
      "       zmtpack check PAYLOAD          report every problem the installer would meet\n"
      "       zmtpack zip PAYLOAD OUT.zip    write the payload archive alone\n"
      "PAYLOAD is a folder of plain files or a ready ZIP archive.\n",
      out);
}

void Summarise(FILE* out, const zmtpack::Payload& payload, const Report& report) {
  fprintf(out, "zmtpack: %s: %zu members, archive %zu bytes: %d error%s, %d warning%s\n",
          payload.path.c_str(), payload.members.size(), payload.archive.size(), report.errors(),
          report.errors() == 1 ? "" : "s", report.warnings(), report.warnings() == 1 ? "" : "s");
}

// Loads and checks the payload; prints the findings to |out|. True when the
// payload has no errors.
bool LoadAndCheck(const char* path, zmtpack::Payload* payload, FILE* out) {
  Report report;
  if (zmtpack::LoadPayload(path, payload, &report)) {
    zmtpack::CheckPayload(*payload, &report);
  }
  report.Print(out);
  Summarise(out, *payload, report);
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

int Pack(const char* stub_path, const char* payload_path, const char* out) {
  Report report;
  std::string image;
  size_t position = 0;
  bool stub_ok = false;
  if (!zmtpack::ReadWholeFile(stub_path, &image)) {
    report.Error(stub_path, 0, "", "", "cannot read the stub");
  } else {
    stub_ok = zmtpack::FindStubMarker(image, stub_path, &position, &report);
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
  if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "check") == 0) return Check(argv[2]);
  if (argc == 4 && strcmp(argv[1], "zip") == 0) return Zip(argv[2], argv[3]);
  if (argc == 4 && strcmp(argv[1], "check") != 0) return Pack(argv[1], argv[2], argv[3]);
  PrintUsage(stderr);
  return 2;
}
