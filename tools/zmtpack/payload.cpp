/*
 * Turns a payload, given as a folder or as a ZIP file, into a Payload: the archive's bytes plus
 * every member as minizip reads it back. For a folder, LoadFolder gathers the plain files in byte
 * order of their names, BuildArchive deflates them into a scratch file with a fixed date, and the
 * finished bytes are written to a second scratch file so that ReadArchiveMembers reads exactly
 * what the installer will unpack. A ZIP file is read whole and its members are read from the file
 * itself. LoadArchiveBytes does the same for archive bytes already in memory. ScratchFile supplies
 * temporary paths, and WriteFileAtomic writes every output through a temporary name and a rename.
 */
#include "tools/zmtpack/payload.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "unzip.h"
#include "zip.h"
#include "zlib.h"

namespace zmtpack {

namespace {

// 1980-01-01 00:00:00 in MS-DOS form: date (high word) day 1, month 1,
// year 0 since 1980; time (low word) 0.
constexpr uLong kFixedDosDate = (1u << 5 | 1u) << 16;

// A scratch file in the temporary folder, removed when it goes out of scope.
class ScratchFile {
 public:
  // mkstemp creates the file and overwrites the XXXXXX in path_ in place. The descriptor is closed
  // because callers reopen the file by its path; on failure path_ is left empty, so ok() is false.
  ScratchFile() {
    const char* folder = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
            "/zmtpack-XXXXXX";
    int fd = mkstemp(&path_[0]);
    if (fd < 0) {
      path_.clear();
    } else {
      close(fd);
    }
  }
  // Only a file that was actually created is unlinked.
  ~ScratchFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  // A copy would unlink the same path a second time, possibly while the other copy still uses it.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Reads every member of the ZIP file at |path| into |payload|. Members whose
// data cannot be read keep readable == false and say why.
bool ReadArchiveMembers(const std::string& path, const std::string& label,
                        Payload* payload, Report* report) {
  unzFile zip = unzOpen(path.c_str());
  if (zip == nullptr) {
    report->Error(label, 0, "", "", "not a ZIP archive the installer can open");
    return false;
  }
  unz_global_info global;
  if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
    report->Error(label, 0, "", "", "the ZIP archive's directory cannot be read");
    unzClose(zip);
    return false;
  }
  // The walk stops at the first status that is not UNZ_OK. Only UNZ_END_OF_LIST_OF_FILE, checked
  // after the loop, means the whole directory was read.
  int status = unzGoToFirstFile(zip);
  while (status == UNZ_OK) {
    Member member;
    unz_file_info info;
    char name[1024];
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      report->Error(label, 0, "", "", "a directory entry of the ZIP archive cannot be read");
      unzClose(zip);
      return false;
    }
    member.name = name;
    member.method = static_cast<uint32_t>(info.compression_method);
    member.flag = static_cast<uint32_t>(info.flag);
    member.size = static_cast<uint32_t>(info.uncompressed_size);
    member.packed_size = static_cast<uint32_t>(info.compressed_size);
    member.crc = static_cast<uint32_t>(info.crc);
    // Bit 0 of the general purpose flag marks encryption. The tests run in order (encryption, then
    // method, then opening), so a member records only the first problem it meets.
    if ((member.flag & 1) != 0) {
      member.read_problem = "encrypted";
    } else if (member.method != kMethodStored && member.method != kMethodDeflate) {
      member.read_problem = Format("compression method %u", member.method);
    } else if (unzOpenCurrentFile(zip) != UNZ_OK) {
      member.read_problem = "its data cannot be opened";
    } else {
      std::string data;
      char buffer[8192];
      int got;
      // unzReadCurrentFile returns a byte count, 0 at the end of the data, or a negative error, so
      // the loop leaves got at 0 or below.
      while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        data.append(buffer, static_cast<size_t>(got));
      }
      // The member is closed on every path once it is open. minizip reports a CRC-32 mismatch
      // here, at close, after the data has been read to its end.
      int closed = unzCloseCurrentFile(zip);
      if (got < 0) {
        member.read_problem = "its data is damaged (inflate failed)";
      } else if (closed == UNZ_CRCERROR) {
        member.read_problem = "its data is damaged (CRC-32 mismatch)";
      } else if (closed != UNZ_OK || data.size() != member.size) {
        member.read_problem = "its data cannot be read in full";
      } else {
        member.data.swap(data);
        member.readable = true;
      }
    }
    // Every member is kept in archive order, damaged or not, so later checks can name it and
    // lookups by name see the same order the installer does.
    payload->members.push_back(std::move(member));
    status = unzGoToNextFile(zip);
  }
  unzClose(zip);
  // Members pushed before a damaged directory entry stay in the payload even though false is
  // returned.
  if (status != UNZ_END_OF_LIST_OF_FILE) {
    report->Error(label, 0, "", "", "the ZIP archive's directory is damaged");
    return false;
  }
  return true;
}

bool LoadFolder(const std::string& path, Payload* payload, Report* report) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    report->Error(path, 0, "", "", Format("cannot read the folder: %s", strerror(errno)));
    return false;
  }
  std::vector<std::string> names;
  bool ok = true;
  // Each bad entry is reported and the walk goes on, so one run lists every subfolder or special
  // file before the load fails.
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string full = path + "/" + name;
    struct stat st;
    // stat follows symbolic links, so a link to a regular file is packed with its target's bytes.
    if (stat(full.c_str(), &st) != 0) {
      report->Error(path, 0, "", "", Format("\"%s\" cannot be read: %s", name.c_str(), strerror(errno)));
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      report->Error(path, 0, "", "",
                    Format("\"%s\" is a subfolder; the payload is flat, every member a plain file "
                           "in the payload folder itself",
                           name.c_str()));
      ok = false;
    } else if (!S_ISREG(st.st_mode)) {
      report->Error(path, 0, "", "", Format("\"%s\" is not a regular file", name.c_str()));
      ok = false;
    } else {
      names.push_back(name);
    }
  }
  closedir(dir);
  if (!ok) return false;

  // Byte order of the names: the same folder gives the same archive on any
  // machine and in any locale.
  std::sort(names.begin(), names.end());
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : names) {
    std::string data;
    if (!ReadWholeFile(path + "/" + name, &data)) {
      report->Error(path, 0, "", "", Format("\"%s\" cannot be read", name.c_str()));
      return false;
    }
    files.emplace_back(name, std::move(data));
  }
  std::string error;
  if (!BuildArchive(files, &payload->archive, &error)) {
    report->Error(path, 0, "", "", error);
    return false;
  }
  // Read the members back from the archive just made, so that the checks see
  // exactly what the installer will see.
  ScratchFile scratch;
  std::string write_error;
  // The archive just built is copied to a scratch path so that minizip can open it by name.
  if (!scratch.ok() || !WriteFileAtomic(scratch.path(), payload->archive, 0600, &write_error)) {
    report->Error(path, 0, "", "", "cannot write a scratch file in the temporary folder");
    return false;
  }
  // Problems are reported against the folder path, not against the scratch file.
  return ReadArchiveMembers(scratch.path(), path, payload, report);
}

}  // namespace

// Reads in 64 KiB chunks. data is cleared only after the open succeeds, and on a read error false
// is returned with data holding whatever was read so far.
bool ReadWholeFile(const std::string& path, std::string* data) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  data->clear();
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) data->append(buffer, got);
  bool ok = ferror(file) == 0;
  fclose(file);
  return ok;
}

// The data goes to PATH.zmtpack-tmp in the same folder and is then renamed onto the path, so the
// path holds either its old contents or the complete new file. On failure the temporary is
// removed.
bool WriteFileAtomic(const std::string& path, const std::string& data, int mode,
                     std::string* error) {
  std::string temp = path + ".zmtpack-tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) {
    *error = Format("cannot create %s: %s", temp.c_str(), strerror(errno));
    return false;
  }
  size_t done = 0;
  while (done < data.size()) {
    ssize_t wrote = write(fd, data.data() + done, data.size() - done);
    // A write that returns 0 is taken as a failure, so the loop cannot spin without progress.
    if (wrote <= 0) {
      *error = Format("cannot write %s: %s", temp.c_str(), strerror(errno));
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  // A failing close is reported too, since a write error can surface only at close.
  if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    *error = Format("cannot write %s: %s", path.c_str(), strerror(errno));
    unlink(temp.c_str());
    return false;
  }
  // open() applied the umask; the mode asked for is the mode wanted.
  chmod(path.c_str(), static_cast<mode_t>(mode));
  return true;
}

// Members are added in the order of |files| and compressed by minizip into a scratch file, whose
// bytes are then read back into |archive|.
bool BuildArchive(const std::vector<std::pair<std::string, std::string>>& files,
                  std::string* archive, std::string* error) {
  ScratchFile scratch;
  if (!scratch.ok()) {
    *error = "cannot create a scratch file in the temporary folder";
    return false;
  }
  zipFile zip = zipOpen2(scratch.path().c_str(), APPEND_STATUS_CREATE, nullptr, nullptr);
  if (zip == nullptr) {
    *error = "minizip cannot create the archive";
    return false;
  }
  bool ok = true;
  for (const auto& file : files) {
    zip_fileinfo info;
    memset(&info, 0, sizeof info);
    // With the date fixed, the same files give a byte-identical archive on every run.
    info.dosDate = kFixedDosDate;
    if (zipOpenNewFileInZip(zip, file.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_BEST_COMPRESSION) != ZIP_OK) {
      *error = Format("minizip cannot add \"%s\"", file.first.c_str());
      ok = false;
      break;
    }
    // zipWriteInFileInZip takes an unsigned count; members are far below 4 GiB
    // (the whole archive stays below 3 MiB), but write in slices anyway.
    size_t done = 0;
    while (ok && done < file.second.size()) {
      // Slices are at most 1 MiB. A 2.5 MiB file goes in as 1 MiB, 1 MiB and 0.5 MiB.
      unsigned slice = static_cast<unsigned>(std::min<size_t>(file.second.size() - done, 1 << 20));
      if (zipWriteInFileInZip(zip, file.second.data() + done, slice) != ZIP_OK) {
        *error = Format("minizip cannot compress \"%s\"", file.first.c_str());
        ok = false;
      }
      done += slice;
    }
    // The member is closed even after a failed write, and only the first error message is kept.
    if (zipCloseFileInZip(zip) != ZIP_OK && ok) {
      *error = Format("minizip cannot finish \"%s\"", file.first.c_str());
      ok = false;
    }
    if (!ok) break;
  }
  // zipClose runs on every path so that the handle is released; the archive is read back only when
  // all steps succeeded.
  if (zipClose(zip, nullptr) != ZIP_OK && ok) {
    *error = "minizip cannot finish the archive";
    ok = false;
  }
  if (ok && !ReadWholeFile(scratch.path(), archive)) {
    *error = "cannot read back the archive";
    ok = false;
  }
  return ok;
}

// Resets |payload| and keeps |archive| byte for byte as the payload's archive. The members come
// from a scratch copy, because minizip reads only by file name.
bool LoadArchiveBytes(const std::string& label, const std::string& archive, Payload* payload,
                      Report* report) {
  payload->path = label;
  payload->members.clear();
  payload->from_folder = false;
  payload->archive = archive;
  ScratchFile scratch;
  std::string error;
  if (!scratch.ok() || !WriteFileAtomic(scratch.path(), archive, 0600, &error)) {
    report->Error(label, 0, "", "", "cannot write a scratch copy of the payload");
    return false;
  }
  return ReadArchiveMembers(scratch.path(), label, payload, report);
}

bool LoadPayload(const std::string& path, Payload* payload, Report* report) {
  payload->path = path;
  payload->members.clear();
  payload->archive.clear();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    report->Error(path, 0, "", "", Format("cannot open the payload: %s", strerror(errno)));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    payload->from_folder = true;
    return LoadFolder(path, payload, report);
  }
  payload->from_folder = false;
  if (!ReadWholeFile(path, &payload->archive)) {
    report->Error(path, 0, "", "", "cannot read the payload file");
    return false;
  }
  // The members are read from the payload file itself, the same bytes that were just loaded into
  // payload->archive.
  return ReadArchiveMembers(path, path, payload, report);
}

}  // namespace zmtpack
