# zlib with the minizip archive functions, from the Debian source package.
set(ZLIB_CORE_SOURCES
  adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c
  infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
list(TRANSFORM ZLIB_CORE_SOURCES PREPEND ${ZLIB_SOURCE_DIR}/)
set(MINIZIP_SOURCES
  ${ZLIB_SOURCE_DIR}/contrib/minizip/ioapi.c
  ${ZLIB_SOURCE_DIR}/contrib/minizip/unzip.c
  ${ZLIB_SOURCE_DIR}/contrib/minizip/zip.c)
set(ZLIB_INCLUDE_DIRS ${ZLIB_SOURCE_DIR} ${ZLIB_SOURCE_DIR}/contrib/minizip)
