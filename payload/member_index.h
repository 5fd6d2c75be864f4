/* Index of an archive's member names, for lookups by name in constant time.

   Names are added in archive order with the place of their directory entry;
   a lookup gives the first member, in archive order, whose name equals the
   one asked for, either exactly or with the letters a-z matched without
   regard to case (only ASCII letters are folded, as the archive reader's own
   comparison does). Plain C without Windows headers: it is built into
   zlibc.dll and natively for the host tests. */
#ifndef ZEMTAR_PAYLOAD_MEMBER_INDEX_H_
#define ZEMTAR_PAYLOAD_MEMBER_INDEX_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where a member's directory entry is. */
typedef struct {
  uint64_t dir_pos;   /* position of the entry in the archive's directory */
  uint64_t number;    /* the member's number in archive order */
  uint32_t name_at;   /* offset of its name in the name pool */
  uint32_t hash;      /* hash of the case-folded name */
} ZmtIndexEntry;

typedef struct {
  ZmtIndexEntry* entries;
  uint32_t count;
  uint32_t capacity;
  char* names;          /* the names, each zero-terminated, one after another */
  uint32_t names_used;
  uint32_t names_capacity;
  uint32_t* slots;      /* open addressing: entry number + 1, 0 when free */
  uint32_t slot_mask;   /* slot count - 1 (a power of two) */
} ZmtMemberIndex;

/* An empty index. */
void zmt_index_init(ZmtMemberIndex* index);

/* Adds the next member in archive order. Returns 0 when memory runs out or
   the index is full; the index is then unusable and must be freed. */
int zmt_index_add(ZmtMemberIndex* index, const char* name, uint64_t dir_pos, uint64_t number);

/* Makes the added names searchable; 0 when memory runs out. */
int zmt_index_seal(ZmtMemberIndex* index);

/* The first member named |name| (exactly when |case_sensitive|, else with
   a-z folded), or null. Needs a sealed index. */
const ZmtIndexEntry* zmt_index_find(const ZmtMemberIndex* index, const char* name,
                                    int case_sensitive);

/* Frees everything and leaves an empty index. */
void zmt_index_free(ZmtMemberIndex* index);

#ifdef __cplusplus
}
#endif

#endif /* ZEMTAR_PAYLOAD_MEMBER_INDEX_H_ */
