#!/usr/bin/env python3
"""Makes the archives and files the payload and start-up tests read.

usage: make_fixtures.py OUTDIR

Everything is generated from fixed data, so two runs give the same files:
  src/                 the member contents, to compare extractions with
  python.zip           Python's zipfile: deflated, stored and empty members,
                       a name in mixed case, a folder entry
  infozip.zip          Info-ZIP zip: the same files plus a folder with a file
  corrupt.zip          members whose data were altered after compression,
                       with the stored CRC kept
  sample.txt, sample.txt_   a text and its COMPRESS form made by mscompress
  init_ok.zip, init_defaults.zip, init_no_about.zip, init_no_ini.zip
                       payloads for the start-up tests
  init_damaged_*.zip   start-up payloads whose about.bmp and setup.ini are
                       sound but another member is damaged: a bit flipped in
                       deflated or stored data, headers that state a
                       wrong size, a directory entry with a wrong local
                       header offset
"""
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

FIXED_TIME = (2024, 5, 17, 12, 30, 0)


def bitmap(width, height):
    """A 24-bit bottom-up BMP: red field, blue top-left pixel, green top-right."""
    row_size = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(width):
            if y == 0 and x == 0:
                row += bytes((255, 0, 0))      # blue (B, G, R)
            elif y == 0 and x == width - 1:
                row += bytes((0, 255, 0))      # green
            else:
                row += bytes((0, 0, 255))      # red
        row += b"\0" * (row_size - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels),
                       2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def pseudo_random(length, seed):
    out = bytearray()
    state = seed
    while len(out) < length:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((state >> 16) & 0xFF)
    return bytes(out)


def text_lines(count):
    words = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"]
    lines = []
    for i in range(count):
        lines.append("%05d %s %s %s" % (i, words[i % 7], words[(i * 3) % 7], words[(i * 5) % 7]))
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def add(archive, name, data, method=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = method
    info.external_attr = 0o644 << 16
    archive.writestr(info, data)


def write_zip(path, members):
    with zipfile.ZipFile(path, "w") as archive:
        for member in members:
            add(archive, *member)


SETUP_INI_OK = (
    "[Setup]\r\nVersion=1703\r\nApp=Zemtar Test\r\nExe=ztclient.exe\r\n"
    "[Referrer]\r\nID=42\r\nName=Test Referrer\r\nURL=http://referrer.example/\r\n"
    "[Servers]\r\nDefault=0\r\n"
    "[Lang.en]\r\nExpandFail=Could not copy file '%s'\\nto folder '%s'\r\n"
).encode("cp1252")

SETUP_INI_DEFAULTS = (
    "[Lang.en]\r\nNext=Next >>\r\n"
).encode("cp1252")


def flip_keeping_length(zip_path, member):
    """Flips one bit of |member|'s compressed data in the archive so that the
    data still inflate to the full length (only the CRC can tell)."""
    with zipfile.ZipFile(zip_path) as archive:
        info = archive.getinfo(member)
        original = archive.read(member)
    data = bytearray(open(zip_path, "rb").read())
    name_length, extra_length = struct.unpack_from("<HH", data, info.header_offset + 26)
    start = info.header_offset + 30 + name_length + extra_length
    end = start + info.compress_size
    for position in range(start + (end - start) // 2, end - 2):
        for bit in range(8):
            trial = bytes(data[start:position]) + bytes([data[position] ^ (1 << bit)]) + \
                bytes(data[position + 1:end])
            if info.compress_type == zipfile.ZIP_STORED:
                out, finished = trial, True
            else:
                inflater = zlib.decompressobj(-15)
                try:
                    out = inflater.decompress(trial)
                except zlib.error:
                    continue
                finished = inflater.eof and not inflater.unused_data
            if finished and len(out) == len(original) and out != original:
                data[position] ^= 1 << bit
                open(zip_path, "wb").write(bytes(data))
                return
    sys.exit("no suitable bit to flip in " + member)


def patch_central_entry(zip_path, member, field_offset, fmt, change):
    """Rewrites one field of |member|'s central directory entry (|field_offset|
    bytes after the entry's signature) with change(old value)."""
    data = bytearray(open(zip_path, "rb").read())
    at = data.index(b"PK\x01\x02")
    while True:
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        name = bytes(data[at + 46:at + 46 + name_length]).decode("cp437")
        if name == member:
            old = struct.unpack_from(fmt, data, at + field_offset)[0]
            struct.pack_into(fmt, data, at + field_offset, change(old))
            open(zip_path, "wb").write(bytes(data))
            return
        at += 46 + name_length + extra_length + comment_length
        if bytes(data[at:at + 4]) != b"PK\x01\x02":
            sys.exit("no central directory entry for " + member)


def main():
    out = sys.argv[1]
    src = os.path.join(out, "src")
    shutil.rmtree(src, ignore_errors=True)
    os.makedirs(os.path.join(src, "folder"), exist_ok=True)

    about = bitmap(41, 20)
    big = pseudo_random(30000, 7) + text_lines(2000)  # several 8 KiB steps
    stored = text_lines(40)
    readme = b"Read me, in whatever case you ask for me.\r\n"
    note = b"a file inside a folder\r\n"
    files = {"about.bmp": about, "big.bin": big, "empty.txt": b"", "stored.txt": stored,
             "ReadMe.Txt": readme, "folder/note.txt": note}
    for name, data in files.items():
        with open(os.path.join(src, name), "wb") as f:
            f.write(data)

    write_zip(os.path.join(out, "python.zip"), [
        ("about.bmp", about), ("big.bin", big), ("empty.txt", b""),
        ("stored.txt", stored, zipfile.ZIP_STORED), ("ReadMe.Txt", readme),
        ("folder/", b"", zipfile.ZIP_STORED)])

    # Info-ZIP: -X leaves out extra attributes, -r adds "folder/" itself.
    infozip = os.path.join(out, "infozip.zip")
    if os.path.exists(infozip):
        os.remove(infozip)
    for name in list(files) + ["folder"]:
        os.utime(os.path.join(src, name), (1715949000, 1715949000))
    subprocess.run(["zip", "-q", "-X", "-r", infozip, "about.bmp", "big.bin", "empty.txt",
                    "stored.txt", "ReadMe.Txt", "folder"], cwd=src, check=True)

    good = text_lines(10)
    flipped = text_lines(300)
    corrupt = os.path.join(out, "corrupt.zip")
    write_zip(corrupt, [("good.txt", good), ("flipped.bin", flipped),
                        ("stored.bin", stored, zipfile.ZIP_STORED)])
    flip_keeping_length(corrupt, "flipped.bin")
    flip_keeping_length(corrupt, "stored.bin")
    with open(os.path.join(src, "good.txt"), "wb") as f:
        f.write(good)

    sample = os.path.join(out, "sample.txt")
    with open(sample, "wb") as f:
        f.write(text_lines(500) + pseudo_random(3000, 11))
    if os.path.exists(sample + "_"):
        os.remove(sample + "_")
    subprocess.run(["mscompress", "sample.txt"], cwd=out, check=True,
                   stdout=subprocess.DEVNULL)

    write_zip(os.path.join(out, "init_ok.zip"), [
        ("about.bmp", about), ("setup.ini", SETUP_INI_OK), ("big.bin", big)])
    write_zip(os.path.join(out, "init_defaults.zip"), [
        ("setup.ini", SETUP_INI_DEFAULTS), ("About.BMP", about)])
    write_zip(os.path.join(out, "init_no_about.zip"), [("setup.ini", SETUP_INI_OK)])
    write_zip(os.path.join(out, "init_no_ini.zip"), [("about.bmp", about)])

    # The damaged member comes after about.bmp and setup.ini, which start-up
    # extracts: only a look at every member finds the damage.
    damaged = [("about.bmp", about), ("setup.ini", SETUP_INI_OK), ("good.txt", good)]
    path = os.path.join(out, "init_damaged_deflated.zip")
    write_zip(path, damaged + [("flipped.bin", flipped)])
    flip_keeping_length(path, "flipped.bin")
    path = os.path.join(out, "init_damaged_stored.zip")
    write_zip(path, damaged + [("stored.bin", stored, zipfile.ZIP_STORED)])
    flip_keeping_length(path, "stored.bin")
    # Uncompressed size one more than the data give, in the directory entry
    # (field at 24) and the local header (field at 22) alike: the data end
    # early, so the library never compares the CRC; only the count tells.
    path = os.path.join(out, "init_damaged_size.zip")
    write_zip(path, damaged + [("big.bin", big)])
    patch_central_entry(path, "big.bin", 24, "<I", lambda size: size + 1)
    with zipfile.ZipFile(path) as archive:
        local = archive.getinfo("big.bin").header_offset
    data = bytearray(open(path, "rb").read())
    struct.pack_into("<I", data, local + 22, struct.unpack_from("<I", data, local + 22)[0] + 1)
    open(path, "wb").write(bytes(data))
    # Local header offset pointing 4 bytes past the member's header (field at 42).
    path = os.path.join(out, "init_damaged_offset.zip")
    write_zip(path, damaged + [("big.bin", big)])
    patch_central_entry(path, "big.bin", 42, "<I", lambda offset: offset + 4)

    open(os.path.join(out, "stamp"), "w").write("ok\n")


if __name__ == "__main__":
    main()
