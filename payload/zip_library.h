// Run-time binding of the compression library (zlib with minizip, expanded to
// zlibc.dll at start-up) and the archive reader built on it.
#ifndef ZEMTAR_PAYLOAD_ZIP_LIBRARY_H_
#define ZEMTAR_PAYLOAD_ZIP_LIBRARY_H_

#include <windows.h>
#include <stdint.h>

#include "unzip.h"
#include "zip.h"

// States of a ZipArchive.
enum ZipArchiveState : int32_t {
  kReadIdle = 0,       // archive open, no member open
  kExtractToFile = 1,  // a member is open and its output file created
  kFolderEntry = 2,    // the open member's name ends in a separator; no output file
};

// An open archive with the state of the one member being extracted.
struct ZipArchive {
  unzFile handle = nullptr;
  uint32_t compressed_size = 0;
  int32_t member_count = 0;
  BYTE member_open = 0;
  HANDLE output_file = INVALID_HANDLE_VALUE;
  uint32_t member_size = 0;
  uint32_t bytes_done = 0;
  int32_t state = kReadIdle;
  BYTE* buffer = nullptr;  // transfer buffer; also receives the stored name
  uint32_t buffer_size = 0;  // never below 256

  ~ZipArchive();
  // Closes the output file, if one is open, and marks it closed.
  void CloseOutput();
};

class ZipLibrary {
 public:
  // Keeps a copy of |path|; loads nothing.
  explicit ZipLibrary(const char* path);
  // Unbinds whatever the user count, frees the path copy.
  ~ZipLibrary();
  ZipLibrary(const ZipLibrary&) = delete;
  ZipLibrary& operator=(const ZipLibrary&) = delete;

  // The first user loads and binds the library. False leaves the count as it was.
  bool Acquire();
  // One user less; the last one unloads the library.
  void Release();
  // Loads the library and looks up all fifteen entry points, all or nothing.
  bool Bind();
  // Frees the loaded library, if any.
  void Unbind();

  bool bound() const { return module_ != nullptr; }
  int32_t user_count() const { return user_count_; }
  const char* path() const { return library_path_; }

  // Archive operations (see zip_archive.cpp).
  ZipArchive* OpenArchive(const char* path, uint32_t buffer_size);
  bool OpenEntry(ZipArchive* archive, const char* output_path, const char* member);
  // OpenEntry into a file the caller has created and keeps open: the member's
  // bytes go through a copy of |output|. A folder member fails.
  bool OpenEntryInto(ZipArchive* archive, HANDLE output, const char* member);
  bool ExtractStep(ZipArchive* archive);
  bool CloseEntry(ZipArchive* archive);
  // The library's close result (0 for success), or -1 without an archive or
  // binding. The archive object is deleted.
  int CloseArchive(ZipArchive* archive);

  // Entry points, in the order they are bound. Only the unz* readers named in
  // zip_archive.cpp are called; the rest must merely exist.
  HMODULE module_ = nullptr;
  decltype(&::zipOpen) zipOpen_ = nullptr;
  decltype(&::zipClose) zipClose_ = nullptr;
  decltype(&::zipOpenNewFileInZip) zipOpenNewFileInZip_ = nullptr;
  decltype(&::zipWriteInFileInZip) zipWriteInFileInZip_ = nullptr;
  decltype(&::zipCloseFileInZip) zipCloseFileInZip_ = nullptr;
  decltype(&::unzOpen) unzOpen_ = nullptr;
  decltype(&::unzGetGlobalInfo) unzGetGlobalInfo_ = nullptr;
  decltype(&::unzGoToFirstFile) unzGoToFirstFile_ = nullptr;
  decltype(&::unzGoToNextFile) unzGoToNextFile_ = nullptr;
  decltype(&::unzLocateFile) unzLocateFile_ = nullptr;
  decltype(&::unzOpenCurrentFile) unzOpenCurrentFile_ = nullptr;
  decltype(&::unzGetCurrentFileInfo) unzGetCurrentFileInfo_ = nullptr;
  decltype(&::unzReadCurrentFile) unzReadCurrentFile_ = nullptr;
  decltype(&::unzCloseCurrentFile) unzCloseCurrentFile_ = nullptr;
  decltype(&::unzClose) unzClose_ = nullptr;

 private:
  // OpenEntry's work: the output is created at |output_path|, or, when that
  // is null, written through a copy of |output|.
  bool OpenMember(ZipArchive* archive, const char* member, const char* output_path,
                  HANDLE output);

  int32_t user_count_ = 0;
  char* library_path_ = nullptr;
};

// The part of |path| after its last "/" or "\" (the whole path when it has
// neither; empty when the path ends in one).
const char* BaseName(const char* path);

#endif  // ZEMTAR_PAYLOAD_ZIP_LIBRARY_H_
