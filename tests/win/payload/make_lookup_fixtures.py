#!/usr/bin/env python3
"""Makes the archives the member-lookup tests read.

usage: make_lookup_fixtures.py OUTDIR

Every member's data is "member N" (N its number in archive order), so a
test can tell which of several equal names was extracted.
  lookup_many.zip          3,000 members; "dup.txt" three times (numbers
                           1000, 2000 in upper case, 2999), "Case.txt" and
                           "case.txt", and names of 255, 256 and 300 bytes
  lookup_bad_middle.zip    30 members, directory entry 12 has a wrong signature
  lookup_bad_first.zip     30 members, directory entry 0 has a wrong signature
  lookup_bad_name.zip      30 members, entry 5 says its name is 7 bytes longer
  lookup_count_high.zip    30 members, the end record says 33
  lookup_count_low.zip     30 members, the end record says 25
"""
import os
import struct
import sys
import warnings
import zipfile

FIXED_TIME = (2024, 5, 17, 12, 30, 0)


def write_zip(path, names):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # duplicate names are meant
        with zipfile.ZipFile(path, "w") as archive:
            for number, name in enumerate(names):
                info = zipfile.ZipInfo(name, FIXED_TIME)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                archive.writestr(info, ("member %d\n" % number).encode("ascii"))


def directory_entries(data):
    """Offsets of the central directory entries, from the end record."""
    end = data.rindex(b"PK\x05\x06")
    count, _, start = struct.unpack_from("<HII", data, end + 10)
    offsets = []
    at = start
    for _ in range(count):
        offsets.append(at)
        name, extra, comment = struct.unpack_from("<HHH", data, at + 28)
        at += 46 + name + extra + comment
    return end, offsets


def altered(source, path, change):
    data = bytearray(open(source, "rb").read())
    change(data, *directory_entries(bytes(data)))
    open(path, "wb").write(bytes(data))


def main():
    out = sys.argv[1]
    names = ["f%04d.txt" % n for n in range(3000)]
    names[1000] = "dup.txt"
    names[2000] = "DUP.TXT"
    names[2999] = "dup.txt"
    names[1500] = "Case.txt"
    names[1501] = "case.txt"
    names[10] = "L" * 255
    names[11] = "M" * 256
    names[12] = "N" * 300
    write_zip(os.path.join(out, "lookup_many.zip"), names)

    plain = os.path.join(out, "lookup_plain30.zip")
    write_zip(plain, ["m%02d.txt" % n for n in range(30)])

    def bad_signature(number):
        def change(data, end, entries):
            data[entries[number] + 3] = 3  # PK 1 2 -> PK 1 3
        return change

    def longer_name(data, end, entries):
        struct.pack_into("<H", data, entries[5] + 28,
                         struct.unpack_from("<H", data, entries[5] + 28)[0] + 7)

    def count(value):
        def change(data, end, entries):
            struct.pack_into("<HH", data, end + 8, value, value)
        return change

    altered(plain, os.path.join(out, "lookup_bad_middle.zip"), bad_signature(12))
    altered(plain, os.path.join(out, "lookup_bad_first.zip"), bad_signature(0))
    altered(plain, os.path.join(out, "lookup_bad_name.zip"), longer_name)
    altered(plain, os.path.join(out, "lookup_count_high.zip"), count(33))
    altered(plain, os.path.join(out, "lookup_count_low.zip"), count(25))
    os.remove(plain)

    open(os.path.join(out, "lookup_stamp"), "w").write("ok\n")


if __name__ == "__main__":
    main()
