/* Index of an archive's member names: a pool of the names, one entry per
   member in archive order, and an open-addressing table over the hashes of
   the case-folded names. Linear probing keeps members of equal hash in the
   order they were added, so the first match found is the first in the
   archive. */
#include "payload/member_index.h"

#include <stdlib.h>
#include <string.h>

static char Fold(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 0x20) : c; }

/* FNV-1a over the folded name. */
static uint32_t FoldedHash(const char* name) {
  uint32_t hash = 2166136261u;
  for (; *name != '\0'; ++name) {
    hash ^= (unsigned char)Fold(*name);
    hash *= 16777619u;
  }
  return hash;
}

static int SameName(const char* a, const char* b, int case_sensitive) {
  if (case_sensitive) return strcmp(a, b) == 0;
  for (;; ++a, ++b) {
    if (Fold(*a) != Fold(*b)) return 0;
    if (*a == '\0') return 1;
  }
}

/* Grows |*block| of |*capacity| items of |size| bytes to hold |needed|. */
static int Reserve(void** block, uint32_t* capacity, uint32_t needed, size_t size) {
  uint32_t grown;
  void* moved;
  if (needed <= *capacity) return 1;
  grown = *capacity < 64 ? 64 : *capacity;
  while (grown < needed) {
    if (grown > 0x7FFFFFFFu / 2) return 0;
    grown *= 2;
  }
  if ((size_t)grown > (size_t)-1 / size) return 0;
  moved = realloc(*block, (size_t)grown * size);
  if (moved == NULL) return 0;
  *block = moved;
  *capacity = grown;
  return 1;
}

void zmt_index_init(ZmtMemberIndex* index) { memset(index, 0, sizeof *index); }

int zmt_index_add(ZmtMemberIndex* index, const char* name, uint64_t dir_pos, uint64_t number) {
  size_t length = strlen(name);
  ZmtIndexEntry* entry;
  if (index->count >= 0x40000000u || length >= 0x40000000u ||
      index->names_used > 0x7FFFFFFFu - (uint32_t)length - 1) {
    return 0;
  }
  if (!Reserve((void**)&index->entries, &index->capacity, index->count + 1,
               sizeof *index->entries) ||
      !Reserve((void**)&index->names, &index->names_capacity,
               index->names_used + (uint32_t)length + 1, 1)) {
    return 0;
  }
  entry = &index->entries[index->count++];
  entry->dir_pos = dir_pos;
  entry->number = number;
  entry->name_at = index->names_used;
  entry->hash = FoldedHash(name);
  memcpy(index->names + index->names_used, name, length + 1);
  index->names_used += (uint32_t)length + 1;
  return 1;
}

int zmt_index_seal(ZmtMemberIndex* index) {
  uint32_t slot_count = 16;
  uint32_t i;
  /* At most half full: short probe runs. */
  while (slot_count < index->count * 2u) slot_count *= 2;
  free(index->slots);
  index->slots = (uint32_t*)calloc(slot_count, sizeof *index->slots);
  if (index->slots == NULL) return 0;
  index->slot_mask = slot_count - 1;
  for (i = 0; i < index->count; ++i) {
    uint32_t at = index->entries[i].hash & index->slot_mask;
    while (index->slots[at] != 0) at = (at + 1) & index->slot_mask;
    index->slots[at] = i + 1;
  }
  return 1;
}

const ZmtIndexEntry* zmt_index_find(const ZmtMemberIndex* index, const char* name,
                                    int case_sensitive) {
  uint32_t hash, at;
  if (index->slots == NULL) return NULL;
  hash = FoldedHash(name);
  for (at = hash & index->slot_mask; index->slots[at] != 0; at = (at + 1) & index->slot_mask) {
    const ZmtIndexEntry* entry = &index->entries[index->slots[at] - 1];
    if (entry->hash == hash && SameName(index->names + entry->name_at, name, case_sensitive)) {
      return entry;
    }
  }
  return NULL;
}

void zmt_index_free(ZmtMemberIndex* index) {
  free(index->entries);
  free(index->names);
  free(index->slots);
  zmt_index_init(index);
}
