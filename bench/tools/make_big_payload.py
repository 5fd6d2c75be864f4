#!/usr/bin/env python3
"""Builds the benchmark payload: the sample payload grown close to the 3 MiB
archive limit with many members of mixed kinds, plus the installed layout
that the NSIS script reproduces.

    make_big_payload.py SAMPLE_DIR OUT_DIR [ARCHIVE_BUDGET]

SAMPLE_DIR is the assembled sample payload folder (target sample_payload).
OUT_DIR is emptied and receives:
  payload/     the flat members: the sample's, the generated ones, and a
               setup.ini whose [Skins], Skin.*, [Sounds] and [Apps] sections
               list the generated members, so that the real installer
               installs every one of them
  files.nsh    one NSIS File line per installed file (destination below the
               installation folder, source member), in installation order
  layout.txt   the same list as plain "destination<TAB>member" lines
  values.nsh   the [Setup] and [Referrer] values as NSIS defines
  members.txt  every member with its kind and size

Generated kinds: text (pseudo-prose from a word list), 24-bit bitmaps
(gradients, shapes and noise), 16-bit PCM sounds (tones, chirps and noise)
and executables (real PE files of Wine's 64-bit Windows libraries when they
are installed, else synthetic machine-code-like bytes). A seeded generator
makes the same bytes on every run of the same machine. Members are added
until the estimated deflated archive reaches ARCHIVE_BUDGET bytes (default
3,000,000, below the installer's limit of 3,145,728).
"""
import glob
import math
import os
import random
import shutil
import struct
import sys
import zlib

LIMIT = 3 * 1024 * 1024
# Listing buffers of the installer (bytes, terminators and the final empty
# line included): [Sounds] and [Apps] 1024, [Skins] and each skin section 512.
LIST_1024 = 1024
LIST_512 = 512

WORDS = (
    "the of and to in is you that it he was for on are as with his they at be this "
    "have from or one had by word but not what all were we when your can said there use "
    "an each which she do how their if will up other about out many then them these so "
    "some her would make like him into time has look two more write go see number no way "
    "could people my than first water been call who oil its now find long down day did get "
    "come made may part message contact online server client folder window setup install "
    "network private public status away busy chat group file transfer sound skin language "
    "option settings connection proxy socks port host user password account recover create"
).split()


def text_member(rnd, size):
    out = []
    length = 0
    line = []
    while length < size:
        sentence = [rnd.choice(WORDS) for _ in range(rnd.randint(5, 16))]
        sentence[0] = sentence[0].capitalize()
        s = " ".join(sentence) + rnd.choice([".", ".", ".", "?", "!"])
        line.append(s)
        if rnd.random() < 0.25:
            t = " ".join(line) + "\r\n"
            if rnd.random() < 0.3:
                t += "\r\n"
            out.append(t)
            length += len(t)
            line = []
    return "".join(out).encode("ascii")[:size]


def bitmap_member(rnd, width, height):
    row = (width * 3 + 3) & ~3
    pixels = bytearray(row * height)
    c0 = [rnd.randrange(256) for _ in range(3)]
    c1 = [rnd.randrange(256) for _ in range(3)]
    shapes = []
    for _ in range(rnd.randint(2, 7)):
        shapes.append((rnd.randrange(width), rnd.randrange(height),
                       rnd.randint(3, max(4, min(width, height) // 3)),
                       [rnd.randrange(256) for _ in range(3)]))
    noise = rnd.choice([0, 0, 4, 12, 40])
    for y in range(height):
        base = y * row
        for x in range(width):
            t = (x + y) * 255 // max(1, width + height - 2)
            c = [c0[i] + (c1[i] - c0[i]) * t // 255 for i in range(3)]
            for (sx, sy, r, sc) in shapes:
                if (x - sx) * (x - sx) + (y - sy) * (y - sy) <= r * r:
                    c = sc
                    break
            if noise:
                n = rnd.randrange(-noise, noise + 1)
                c = [min(255, max(0, v + n)) for v in c]
            p = base + x * 3
            pixels[p] = c[2]
            pixels[p + 1] = c[1]
            pixels[p + 2] = c[0]
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def wave_member(rnd, samples, rate=22050):
    data = bytearray(samples * 2)
    f0 = rnd.uniform(200, 1200)
    f1 = f0 * rnd.uniform(0.5, 2.0)
    noise = rnd.choice([0.0, 0.02, 0.1, 0.3])
    amp = rnd.uniform(0.2, 0.8)
    phase = 0.0
    for i in range(samples):
        t = i / samples
        f = f0 + (f1 - f0) * t
        phase += 2 * math.pi * f / rate
        env = min(1.0, i / 400.0) * min(1.0, (samples - i) / 800.0)
        v = amp * env * (math.sin(phase) + 0.3 * math.sin(2.0 * phase)) + noise * rnd.uniform(-1, 1)
        s = int(max(-1.0, min(1.0, v)) * 32767)
        struct.pack_into("<h", data, i * 2, s)
    fmt = struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + fmt + struct.pack("<4sI", b"data", len(data)) + bytes(data)
    return struct.pack("<4sI", b"RIFF", len(body)) + body


def executable_sources():
    files = sorted(glob.glob("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/*.dll") +
                   glob.glob("/usr/lib/wine/x86_64-windows/*.dll"))
    return [f for f in files if 40000 <= os.path.getsize(f) <= 320000]


def synthetic_executable(rnd, size):
    # Machine-code-like bytes: a PE-looking header, then runs of a small
    # instruction vocabulary with random operands, and string tables.
    out = bytearray(b"MZ" + bytes(58) + struct.pack("<I", 0x80) + bytes(64) + b"PE\0\0")
    ops = [b"\x48\x89\x5c\x24", b"\x48\x83\xec", b"\xe8", b"\x48\x8b\x05", b"\x85\xc0\x74",
           b"\x0f\x84", b"\xc3", b"\x48\x8d\x0d", b"\x31\xc0", b"\xff\x15", b"\x90\x90"]
    while len(out) < size:
        if rnd.random() < 0.1:
            out += (" ".join(rnd.choice(WORDS) for _ in range(4)) + "\0").encode()
        else:
            out += rnd.choice(ops) + bytes(rnd.randrange(256) for _ in range(rnd.randint(0, 4)))
    return bytes(out[:size])


def deflated_size(data):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return len(c.compress(data) + c.flush())


def read_sections(path):
    """Sections of an INI file as ordered lists of raw lines (code page 1252)."""
    sections = []
    current = None
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.rstrip(b"\r")
            stripped = line.strip()
            if stripped.startswith(b"[") and stripped.endswith(b"]"):
                current = [stripped[1:-1].decode("cp1252"), []]
                sections.append(current)
            elif current is not None and stripped and not stripped.startswith(b";"):
                current[1].append(line.decode("cp1252"))
    return sections


def entries(section_lines):
    out = []
    for line in section_lines:
        if "=" not in line:
            break
        key, value = line.split("=", 1)
        out.append((key, key if value.startswith("*") else value))
    return out


def listing_bytes(lines):
    return sum(len(l.encode("cp1252")) + 1 for l in lines) + 1


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sample, out = sys.argv[1], sys.argv[2]
    budget = int(sys.argv[3]) if len(sys.argv) > 3 else 3000000
    rnd = random.Random(20240508)

    payload = os.path.join(out, "payload")
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(payload)
    for name in sorted(os.listdir(sample)):
        shutil.copyfile(os.path.join(sample, name), os.path.join(payload, name))

    sections = read_sections(os.path.join(sample, "setup.ini"))
    by_name = {name.lower(): lines for name, lines in sections}

    def section(name):
        key = name.lower()
        if key not in by_name:
            lines = []
            sections.append([name, lines])
            by_name[key] = lines
        return by_name[key]

    estimate = 22  # end of central directory
    members = {}
    for name in os.listdir(payload):
        data = open(os.path.join(payload, name), "rb").read()
        estimate += deflated_size(data) + 2 * (46 + len(name))
        members[name] = ("sample", len(data))

    def add(name, data, kind):
        nonlocal estimate
        with open(os.path.join(payload, name), "wb") as f:
            f.write(data)
        estimate += deflated_size(data) + 2 * (46 + len(name))
        members[name] = (kind, len(data))

    skins = section("Skins")
    sounds = section("Sounds")
    apps = section("Apps")
    exe_sources = executable_sources()
    rnd.shuffle(exe_sources)
    counters = {"txt": 0, "bmp": 0, "wav": 0, "exe": 0}
    skin_count = 0
    skin_lines = None

    def skin_section():
        nonlocal skin_count, skin_lines
        if skin_lines is None or listing_bytes(skin_lines + ["pic_000.bmp=*"]) > LIST_512:
            skin_count += 1
            name = "theme%02d" % skin_count
            if listing_bytes(skins + [name + "=*"]) > LIST_512:
                return None
            skins.append(name + "=*")
            skin_lines = section("Skin." + name)
        return skin_lines

    # Round-robin over the kinds, in the proportions of a real client: many
    # small texts and pictures, fewer large sounds and programs.
    plan = ["txt", "bmp", "wav", "txt", "bmp", "exe", "txt", "bmp", "wav", "txt"]
    step = 0
    stalled = 0
    while estimate < budget and stalled < len(plan):
        kind = plan[step % len(plan)]
        step += 1
        counters[kind] += 1
        n = counters[kind]
        if kind == "txt":
            name = "doc_%03d.txt" % n
            target = apps if n % 2 else skin_section()
            if target is None or listing_bytes(target + [name + "=*"]) > (
                    LIST_1024 if target is apps else LIST_512):
                stalled += 1
                continue
            data = text_member(rnd, rnd.choice([900, 3000, 8000, 20000, 45000, 90000]))
        elif kind == "bmp":
            name = "pic_%03d.bmp" % n
            target = skin_section()
            if target is None or listing_bytes(target + [name + "=*"]) > LIST_512:
                stalled += 1
                continue
            w, h = rnd.choice([(16, 16), (32, 32), (48, 48), (64, 64), (120, 90), (200, 150), (320, 120)])
            data = bitmap_member(rnd, w, h)
        elif kind == "wav":
            name = "snd_%03d.wav" % n
            target = sounds
            if listing_bytes(target + [name + "=*"]) > LIST_1024:
                stalled += 1
                continue
            data = wave_member(rnd, rnd.choice([2000, 6000, 15000, 30000]))
        else:
            name = "lib_%03d.dll" % n
            target = apps
            if listing_bytes(target + [name + "=*"]) > LIST_1024:
                stalled += 1
                continue
            if exe_sources:
                data = open(exe_sources[(n - 1) % len(exe_sources)], "rb").read()
            else:
                data = synthetic_executable(rnd, rnd.choice([60000, 120000, 200000]))
        if estimate + deflated_size(data) + 2 * (46 + len(name)) > budget:
            stalled += 1
            continue
        stalled = 0
        target.append(name + "=*")
        add(name, data, kind)

    # setup.ini: the sample's sections in order, with the grown listings.
    with open(os.path.join(payload, "setup.ini"), "wb") as f:
        f.write(b"; Zemtar client installer configuration (benchmark payload).\r\n")
        for name, lines in sections:
            f.write(("\r\n[%s]\r\n" % name).encode("cp1252"))
            for line in lines:
                f.write((line + "\r\n").encode("cp1252"))
    members["setup.ini"] = ("sample", os.path.getsize(os.path.join(payload, "setup.ini")))

    # The installed layout, in the order the installer writes it.
    exe = "zemtar.exe"
    for line in by_name.get("setup", []):
        if line.lower().startswith("exe="):
            exe = line.split("=", 1)[1]
    layout = [(exe, "zemtar.exe"), ("zmtremov.exe", "zmtremov.exe"),
              ("lang\\country.txt", "country.txt"), ("lang\\language.txt", "language.txt")]
    for display, code in entries(by_name.get("languages", [])):
        for f in ("setup.txt", "table.txt"):
            layout.append(("lang\\%s\\%s" % (display, f), "%s_%s" % (code, f)))
    layout.append(("skins\\about.bmp", "about.bmp"))
    for key, _ in entries(by_name.get("bichos", [])):
        layout.append(("skins\\bicho_%s.bmp" % key, "bicho_%s.bmp" % key))
        layout.append(("skins\\bicho_%s.seq" % key, "bicho_%s.seq" % key))
    for skin, folder in entries(skins):
        for dest, member in entries(by_name.get(("skin." + skin).lower(), [])):
            layout.append(("skins\\%s\\%s" % (folder, dest), member))
    for dest, member in entries(sounds):
        layout.append(("sounds\\%s" % dest, member))
    for member in ("zmttpl.dll", "zmtpost.exe", "zmthook.dll"):
        if os.path.exists(os.path.join(payload, member)):
            layout.append(("bin\\%s" % member, member))
    for dest, member in entries(apps):
        layout.append(("apps\\%s" % dest, member))

    with open(os.path.join(out, "layout.txt"), "w", encoding="cp1252", newline="\n") as f:
        for dest, member in layout:
            f.write("%s\t%s\n" % (dest, member))
    with open(os.path.join(out, "files.nsh"), "w", encoding="cp1252", newline="\n") as f:
        f.write("; Generated by bench/tools/make_big_payload.py: the installed layout.\n")
        current = None
        for dest, member in layout:
            folder, _, name = dest.rpartition("\\")
            if folder != current:
                f.write('SetOutPath "$INSTDIR%s"\n' % ("\\" + folder if folder else ""))
                current = folder
            f.write('File "/oname=%s" "${PAYLOAD_DIR}\\%s"\n' % (name, member))
    def value(section_name, key, default):
        for line in by_name.get(section_name, []):
            k, _, v = line.partition("=")
            if k.strip().lower() == key.lower():
                return v.strip()
        return default

    with open(os.path.join(out, "values.nsh"), "w", encoding="cp1252", newline="\n") as f:
        f.write("; Generated by bench/tools/make_big_payload.py from setup.ini.\n")
        for name, section_name, key, default in (
                ("APP", "setup", "App", "Zemtar"), ("EXE", "setup", "Exe", "zemtar.exe"),
                ("REFERRER_ID", "referrer", "ID", "0"), ("REFERRER_NAME", "referrer", "Name", "Zemtar"),
                ("REFERRER_URL", "referrer", "URL", "http://www.zemtar.com")):
            f.write('!define %s "%s"\n' % (name, value(section_name, key, default)))
    with open(os.path.join(out, "members.txt"), "w") as f:
        total = 0
        for name in sorted(members):
            kind, size = members[name]
            total += size
            f.write("%s\t%s\t%d\n" % (name, kind, size))
    kinds = {}
    for kind, size in members.values():
        k = kinds.setdefault(kind, [0, 0])
        k[0] += 1
        k[1] += size
    print("make_big_payload: %d members, %d bytes, estimated archive %d bytes; %s" % (
        len(members), sum(s for _, s in members.values()), estimate,
        ", ".join("%s %d (%d bytes)" % (k, v[0], v[1]) for k, v in sorted(kinds.items()))))


if __name__ == "__main__":
    main()
