/* minizip's archive reader as zlibc.dll exports it, with lookups by name
   through an index of the central directory.

   minizip's own unzLocateFile reads the directory entry by entry from the
   first member on every call, so extracting all n members of an archive by
   name reads about n*n/2 entries, each a seek and a read. Here the first
   lookup in an open archive walks the directory once, with the same calls
   and the same stops as that search, and records every name; each lookup
   then costs one hash probe and the read of the entry found. Results and the
   archive's current-member state are those of the walking search: the first
   member in archive order whose name matches wins, a-z match without regard
   to case unless case sensitivity 1 is asked for, a name not found leaves
   the current member where it was and gives the error the walk ended with
   (the end of the list, or the damaged entry it met), and the current
   member is marked unusable exactly when the walk leaves it so.

   The index of an archive hangs on the opaque pointer of its file
   functions: the standard stdio functions that unzOpen fills in ignore that
   pointer, and only unzOpen, exported below, makes archives here. */
#define unzOpen zmt_unzOpenWithoutIndex
#define unzClose zmt_unzCloseWithoutIndex
#define unzLocateFile zmt_unzLocateFileByWalk
#include "unzip.c"
#undef unzOpen
#undef unzClose
#undef unzLocateFile

#include "payload/member_index.h"

typedef enum { kNamesNotRead = 0, kNamesReady = 1, kNamesUnavailable = 2 } NamesState;

/* The names of one open archive and how the walk through its directory
   ended. */
typedef struct {
  NamesState state;
  ZmtMemberIndex index;
  int walk_end;              /* UNZ_END_OF_LIST_OF_FILE, or the error met */
  ZPOS64_T walk_end_file_ok; /* current_file_ok as the walk left it */
} ArchiveNames;

static ArchiveNames* NamesOf(unz64_s* s) {
  return (ArchiveNames*)s->z_filefunc.zfile_func64.opaque;
}

/* Walks the directory from the first member as the walking search does,
   recording every name, and puts the current-member state back. */
static int ReadNames(unz64_s* s, ArchiveNames* names) {
  ZPOS64_T num_file_saved = s->num_file;
  ZPOS64_T pos_saved = s->pos_in_central_dir;
  ZPOS64_T file_ok_saved = s->current_file_ok;
  unz_file_info64 info_saved = s->cur_file_info;
  unz_file_info64_internal internal_saved = s->cur_file_info_internal;
  int complete = 1;
  int err = unzGoToFirstFile((unzFile)s);
  while (err == UNZ_OK) {
    /* The walking search reads at most UNZ_MAXFILENAMEINZIP bytes of a name;
       a longer name never equals a name it accepts to look for. */
    char name[UNZ_MAXFILENAMEINZIP + 1];
    err = unzGetCurrentFileInfo64((unzFile)s, NULL, name, sizeof name - 1, NULL, 0, NULL, 0);
    if (err != UNZ_OK) break;
    name[UNZ_MAXFILENAMEINZIP] = '\0';
    if (!zmt_index_add(&names->index, name, s->pos_in_central_dir, s->num_file)) {
      complete = 0;
      break;
    }
    err = unzGoToNextFile((unzFile)s);
  }
  names->walk_end = err;
  names->walk_end_file_ok = s->current_file_ok;
  s->num_file = num_file_saved;
  s->pos_in_central_dir = pos_saved;
  s->current_file_ok = file_ok_saved;
  s->cur_file_info = info_saved;
  s->cur_file_info_internal = internal_saved;
  if (complete && zmt_index_seal(&names->index)) {
    names->state = kNamesReady;
    return 1;
  }
  /* Out of memory: this archive's lookups walk, as minizip's do. */
  zmt_index_free(&names->index);
  names->state = kNamesUnavailable;
  return 0;
}

extern unzFile ZEXPORT unzOpen(const char* path) {
  zlib_filefunc64_32_def functions;
  unzFile file;
  ArchiveNames* names = (ArchiveNames*)ALLOC(sizeof(ArchiveNames));
  if (names == NULL) return zmt_unzOpenWithoutIndex(path);
  names->state = kNamesNotRead;
  zmt_index_init(&names->index);
  names->walk_end = UNZ_END_OF_LIST_OF_FILE;
  names->walk_end_file_ok = 0;
  /* The same file functions as minizip's unzOpen, carrying the names. */
  fill_fopen64_filefunc(&functions.zfile_func64);
  functions.zfile_func64.opaque = names;
  functions.zseek32_file = NULL;
  functions.ztell32_file = NULL;
  file = unzOpenInternal(path, &functions, 0);
  if (file == NULL) TRYFREE(names);
  return file;
}

extern int ZEXPORT unzClose(unzFile file) {
  ArchiveNames* names;
  int err;
  if (file == NULL) return UNZ_PARAMERROR;
  names = NamesOf((unz64_s*)file);
  err = zmt_unzCloseWithoutIndex(file);
  if (names != NULL) {
    zmt_index_free(&names->index);
    TRYFREE(names);
  }
  return err;
}

extern int ZEXPORT unzLocateFile(unzFile file, const char* szFileName, int iCaseSensitivity) {
  unz64_s* s;
  ArchiveNames* names;
  const ZmtIndexEntry* found;
  int err;
  if (file == NULL) return UNZ_PARAMERROR;
  if (strlen(szFileName) >= UNZ_MAXFILENAMEINZIP) return UNZ_PARAMERROR;
  s = (unz64_s*)file;
  if (!s->current_file_ok) return UNZ_END_OF_LIST_OF_FILE;
  names = NamesOf(s);
  if (names == NULL || names->state == kNamesUnavailable ||
      (names->state == kNamesNotRead && !ReadNames(s, names))) {
    return zmt_unzLocateFileByWalk(file, szFileName, iCaseSensitivity);
  }
  if (iCaseSensitivity == 0) iCaseSensitivity = CASESENSITIVITYDEFAULTVALUE;
  found = zmt_index_find(&names->index, szFileName, iCaseSensitivity == 1);
  if (found == NULL) {
    /* Where the walk would have ended: the state is as it was, except the
       usability flag that the walk's last step set. */
    s->current_file_ok = names->walk_end_file_ok;
    return names->walk_end;
  }
  s->num_file = found->number;
  s->pos_in_central_dir = found->dir_pos;
  err = unz64local_GetCurrentFileInfoInternal(file, &s->cur_file_info, &s->cur_file_info_internal,
                                              NULL, 0, NULL, 0, NULL, 0);
  s->current_file_ok = (err == UNZ_OK);
  return err;
}
