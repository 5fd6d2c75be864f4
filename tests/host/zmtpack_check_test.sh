#!/usr/bin/env bash
# "zmtpack check" on the sample payload (clean: no error, no warning) and on a
# table of broken payloads, one per kind of problem: each must be reported
# with its file, line, section and key, with exit 1 for errors and 0 when
# there are warnings only; --strict turns the warnings into errors.
set -u
top=${ZEMTAR_TOP:?ZEMTAR_TOP names the source tree}
pack=${ZMTPACK:-${ZEMTAR_DIST:-$top/dist}/zmtpack}
[ -x "$pack" ] || { echo "FAIL: no packer at $pack"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The sample payload with placeholder programs (the check does not run them).
sample="$work/sample"
python3 "$top/sample/tools/make_payload.py" "$top/sample/payload" "$sample" || exit 1
for program in zemtar.exe zmtremov.exe zmttpl.dll zmtpost.exe zmthook.dll; do
  printf 'MZ placeholder for %s' "$program" > "$sample/$program"
done

# Edits setup.ini of a payload folder, byte for byte (code page 1252, CR LF).
#   ini DIR set SECTION KEY VALUE     replace the value of the first KEY line
#   ini DIR delete SECTION KEY        remove the first KEY line
#   ini DIR add SECTION LINE...       add lines at the end of SECTION
#   ini DIR fill SECTION BYTES MEMBER add lines "fNNN...=MEMBER" until the
#                                     section needs exactly BYTES bytes
#   ini DIR raw PYTHON-EXPRESSION     text = expression of text (bytes as latin-1)
ini() {
  python3 - "$@" <<'EOF'
import sys
import os
folder, op = sys.argv[1], sys.argv[2]
args = [os.fsencode(a).decode('latin-1') for a in sys.argv[3:]]
path = folder + '/setup.ini'
text = open(path, 'rb').read().decode('latin-1')
lines = text.split('\r\n')

def section_range(name):
    start = next(i for i, l in enumerate(lines) if l.strip().lower() == '[' + name.lower() + ']')
    end = start + 1
    while end < len(lines) and not lines[end].startswith('['):
        end += 1
    while lines[end - 1].strip() == '':
        end -= 1
    return start, end

def key_line(section, key):
    start, end = section_range(section)
    return next(i for i in range(start + 1, end) if lines[i].split('=')[0].strip().lower() == key.lower())

if op == 'set':
    i = key_line(args[0], args[1])
    lines[i] = lines[i].split('=')[0] + '=' + args[2]
elif op == 'delete':
    del lines[key_line(args[0], args[1])]
elif op == 'add':
    _, end = section_range(args[0])
    lines[end:end] = args[1:]
elif op == 'fill':
    section, target, member = args[0], int(args[1]), args[2]
    start, end = section_range(section)
    needed = 1 + sum(len(l.strip()) + 1 for l in lines[start + 1:end] if l.strip())
    added, n = [], 0
    while needed < target:
        gap = target - needed
        line = 'f%03d.txt=%s' % (n, member)
        if gap - (len(line) + 1) < len(line) + 1:   # the last line takes the rest
            line = 'f%03d%s.txt=%s' % (n, 'x' * (gap - len(line) - 1), member)
        added.append(line)
        needed += len(line) + 1
        n += 1
    assert needed == target, (needed, target)
    lines[end:end] = added
elif op == 'raw':
    text = '\r\n'.join(lines)
    text = eval(args[0])
    lines = text.split('\r\n')
open(path, 'wb').write('\r\n'.join(lines).encode('latin-1'))
EOF
}

# run_case NAME EXIT PATTERN MUTATION...: copies the sample payload, applies
# the mutation commands (";"-separated shell, $p is the copy), checks it.
# CHECK_ARGS (default none) goes before "check", e.g. CHECK_ARGS=--strict.
run_case() {
  local name=$1 code=$2 pattern=$3 mutation=$4
  local p="$work/case"
  rm -rf "$p" "$work/case.zip"
  cp -r "$sample" "$p"
  eval "$mutation" || { fail "$name: the mutation failed"; return; }
  local target=$p
  [ -e "$work/case.zip" ] && target="$work/case.zip"
  local out rc
  out=$("$pack" ${CHECK_ARGS:-} check "$target" 2>&1)
  rc=$?
  if [ "$rc" -ne "$code" ]; then
    fail "$name: exit $rc, expected $code"; echo "$out" | sed 's/^/    /'
  elif ! grep -qE -- "$pattern" <<<"$out"; then
    fail "$name: output lacks /$pattern/"; echo "$out" | sed 's/^/    /'
  fi
}

# --- the sample payload is clean -------------------------------------------------
out=$("$pack" check "$sample" 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "the sample payload: exit $rc"
[ "$(wc -l <<<"$out")" -eq 1 ] && grep -q ": 44 members, archive [0-9]* bytes: 0 errors, 0 warnings" <<<"$out" ||
  { fail "the sample payload is not clean"; echo "$out" | sed 's/^/    /'; }

E='setup\.ini:[0-9]+: error: '
W='setup\.ini:[0-9]+: warning: '

# --- members named by a group, missing or never used -------------------------------
run_case "fixed member missing" 1 'error: member "zmttpl.dll" is not in the payload \(a support file' \
  'rm "$p/zmttpl.dll"'
run_case "uninstaller missing" 1 'error: member "zmtremov.exe" is not in the payload' \
  'rm "$p/zmtremov.exe"'
run_case "optional member missing" 0 'warning: optional member "zmthook.dll" is not in the payload' \
  'rm "$p/zmthook.dll"'
run_case "setup.ini missing" 1 'member "setup.ini" is not in the payload .*Setup could not READ' \
  'rm "$p/setup.ini"'
run_case "about.bmp missing" 1 'member "about.bmp" is not in the payload .*Setup could not READ' \
  'rm "$p/about.bmp"'
run_case "about.bmp no bitmap" 0 'warning: member "about.bmp" is not a Windows bitmap' \
  'printf "GIF89a" > "$p/about.bmp"'
run_case "language member missing" 1 "${E}\\[Languages\\] Polski: member \"pl_table.txt\" is not in the payload" \
  'rm "$p/pl_table.txt"'
run_case "animation member missing" 1 "${E}\\[Bichos\\] zemtar: member \"bicho_zemtar.seq\"" \
  'rm "$p/bicho_zemtar.seq"'
run_case "skin member missing" 1 "${E}\\[Skin\\.default\\] logo\\.bmp: member \"logo\\.bmp\" is not in the payload" \
  'rm "$p/logo.bmp"'
run_case "sound member missing" 1 "${E}\\[Sounds\\] notice\\.wav: member \"notice\\.wav\"" \
  'rm "$p/notice.wav"'
run_case "app member missing" 1 "${E}\\[Apps\\] sys\\.ini: member \"app_sys\\.ini\"" \
  'rm "$p/app_sys.ini"'
run_case "member never used" 0 'warning: member "notes\.txt" is never used by the installer' \
  'echo x > "$p/notes.txt"'
run_case "member named in other case is found" 0 '0 errors, 0 warnings' \
  'mv "$p/logo.bmp" "$p/LOGO.BMP"'
run_case "skin section missing" 0 "${W}\\[Skins\\] |warning: \\[Skin\\.blue\\] the skin's section is missing" \
  'ini "$p" add Skins blue=*'

# --- language sections ---------------------------------------------------------------
# A text missing in a translation shows "??": a warning. English, the
# language the installer starts in, must be complete.
run_case "text key missing" 0 "${W}\\[Lang\\.de\\] Next: missing: the installer shows \"\\?\\?\"" \
  'ini "$p" delete Lang.de Next'
run_case "English text key missing" 1 "${E}\\[Lang\\.en\\] Next: missing: the installer shows \"\\?\\?\"" \
  'ini "$p" delete Lang.en Next'
run_case "language section missing" 0 'setup\.ini: warning: \[Lang\.nl\] no \[Lang\.nl\] section' \
  'ini "$p" raw "text.replace(\"[Lang.nl]\", \"[Lang.fr]\")"'
run_case "English section missing" 1 'setup\.ini: error: \[Lang\.en\] no \[Lang\.en\] section' \
  'ini "$p" raw "text.replace(\"[Lang.en]\", \"[Lang.fr]\")"'
run_case "placeholders differ" 1 "${E}\\[Lang\\.es\\] ExpandFail: 1 \"%s\" where the English text has 2" \
  'ini "$p" set Lang.es ExpandFail "No se pudo copiar el archivo\\na la carpeta %s"'
run_case "placeholder in a plain text" 0 "${W}\\[Lang\\.pt\\] Next: 1 \"%s\" where the English text has none" \
  'ini "$p" set Lang.pt Next "%s >>"'
run_case "other conversion" 1 "${E}\\[Lang\\.se\\] DirCreateFail: conversion \"%d\"" \
  'ini "$p" set Lang.se DirCreateFail "Mappen %s (%d)"'
run_case "text longer than 799" 0 "${W}\\[Lang\\.en\\] Page1Help: value is 800 characters; the installer keeps only the first 799" \
  'ini "$p" set Lang.en Page1Help "$(printf "w%.0s" $(seq 800))"'
run_case "unknown text key" 0 "${W}\\[Lang\\.de\\] Nxet: key is not one the installer reads" \
  'ini "$p" add Lang.de "Nxet=Weiter"'
run_case "quotes removed" 0 "${W}\\[Lang\\.nl\\] Exit: value is enclosed in quotes" \
  'ini "$p" set Lang.nl Exit "\"Afsluiten\""'

# --- values past their limits --------------------------------------------------------
run_case "App too long" 1 "${E}\\[Setup\\] App: value is 64 characters; the installer keeps only the first 63" \
  'ini "$p" set Setup App "$(printf "A%.0s" $(seq 64))"'
run_case "Exe too long" 1 "${E}\\[Setup\\] Exe: value is 32 characters; the installer keeps only the first 31" \
  'ini "$p" set Setup Exe "$(printf "e%.0s" $(seq 28)).exe"'
run_case "Name too long" 1 "${E}\\[Referrer\\] Name: value is 64 characters" \
  'ini "$p" set Referrer Name "$(printf "N%.0s" $(seq 64))"'
run_case "URL too long" 1 "${E}\\[Referrer\\] URL: value is 128 characters; the installer keeps only the first 127" \
  'ini "$p" set Referrer URL "http://$(printf "u%.0s" $(seq 121))"'
run_case "limits are inclusive" 0 '0 errors, 0 warnings' \
  'ini "$p" set Setup App "$(printf "A%.0s" $(seq 63))"; ini "$p" set Referrer URL "http://$(printf "u%.0s" $(seq 120))"'

# --- listing sections and their buffers ------------------------------------------------
# The installer uses a listing whole only when it needs at most buffer - 1 bytes.
run_case "Apps needs 1023 bytes" 0 '0 errors, 0 warnings' 'ini "$p" fill Apps 1023 app_readme.txt'
run_case "Apps needs 1024 bytes" 1 "${E}\\[Apps\\] f[0-9x]+\\.txt: the section needs 1024 bytes .* buffer of 1024 bytes whole only up to 1023: this line and the 0 after it are lost" \
  'ini "$p" fill Apps 1024 app_readme.txt'
run_case "Sounds far too long" 1 "${E}\\[Sounds\\] f[0-9x]+\\.txt: the section needs 1400 bytes .* this line and the [0-9]+ after it are lost" \
  'ini "$p" fill Sounds 1400 connect.wav'
run_case "skin section past 512" 1 "${E}\\[Skin\\.default\\] f[0-9x]+\\.txt: the section needs 520 bytes .* buffer of 512 bytes" \
  'ini "$p" fill Skin.default 520 icons2.bmp'
run_case "skin section of 511" 0 '0 errors, 0 warnings' 'ini "$p" fill Skin.default 511 icons2.bmp'
run_case "line without = hides lines" 1 "${E}\\[Sounds\\] line has no \"=\": the installer's walk of \\[Sounds\\] stops here, and the 3 lines after it \\(lines [0-9]+ to [0-9]+\\) are never used" \
  'ini "$p" raw "text.replace(\"notice.wav=*\", \"notice.wav\")"'
run_case "line without = at the end" 0 "${W}\\[Apps\\] line has no \"=\": the installer's walk of \\[Apps\\] ends here" \
  'ini "$p" add Apps "end"'
run_case "comment inside a listing" 0 "${W}\\[Sounds\\] comment inside a listing section" \
  'ini "$p" add Sounds "; more sounds later"'
run_case "duplicate text key" 1 "${E}\\[Setup\\] App: repeats the key of line [0-9]+: only the first counts" \
  'ini "$p" add Setup "App=Zemtar Messenger"'
run_case "duplicate listing key" 1 "${E}\\[Apps\\] APP\\.INI: repeats the key of line [0-9]+ with another value" \
  'ini "$p" add Apps "APP.INI=app_sys.ini"'
run_case "duplicate section" 1 "${E}\\[lang\\.de\\] section repeats \\[Lang\\.de\\] of line [0-9]+" \
  'ini "$p" raw "text + \"\\r\\n[lang.de]\\r\\nNext=Weiter >>\\r\\n\""'
run_case "broken section header" 1 "${E}line begins with \"\\[\" but has no \"\\]\"" \
  'ini "$p" raw "text.replace(\"[Apps]\", \"[Apps\")"'
run_case "line before the first section" 0 "${W}line before the first section header: never read" \
  'ini "$p" raw "\"Version=1703\\r\\n\" + text"'
run_case "unknown section" 0 "${W}\\[Sound\\] section is never read by the installer" \
  'ini "$p" raw "text + \"\\r\\n[Sound]\\r\\nx.wav=*\\r\\n\""'

# --- destination names the installer refuses ------------------------------------------------
run_case "destination with a separator" 1 "${E}\\[Apps\\] \\.\\.\\\\boot\\.ini: file name \"\\.\\.\\\\boot\\.ini\" contains a path separator: the installer refuses it" \
  'ini "$p" add Apps "..\\boot.ini=app_old.ini"'
run_case "absolute destination" 1 "${E}\\[Sounds\\] C:\\\\x\\.wav: file name \"C:\\\\x\\.wav\" contains a path separator" \
  'ini "$p" add Sounds "C:\\x.wav=connect.wav"'
run_case "destination with a colon" 1 "${E}\\[Sounds\\] a:b\\.wav: file name \"a:b\\.wav\" contains \":\"" \
  'ini "$p" add Sounds "a:b.wav=connect.wav"'
run_case "destination with .." 1 "${E}\\[Languages\\] \\.\\.: language folder \"\\.\\.\" contains \"\\.\\.\"" \
  'ini "$p" add Languages "..=en"'
run_case "empty skin folder" 1 "${E}\\[Skins\\] default: skin folder \"\" is empty" \
  'ini "$p" set Skins default ""'
run_case "empty program name" 1 "${E}\\[Setup\\] Exe: client program name \"\" is empty: the installer refuses it" \
  'ini "$p" set Setup Exe ""'
run_case "device name" 1 "${E}\\[Apps\\] con\\.ini: file name \"con\\.ini\" is a device name: Windows cannot create it" \
  'ini "$p" add Apps "con.ini=app_old.ini"'
run_case "language member name too long" 1 "${E}\\[Languages\\] Klingon: the name \"x+_setup\\.txt\" is 64 characters; the installer builds it in 64 bytes" \
  'ini "$p" add Languages "Klingon=$(printf "x%.0s" $(seq 54))"'

# --- code page 1252 ---------------------------------------------------------------------------
run_case "UTF-8 text" 1 "${E}UTF-8 text where code page 1252 is meant \\(bytes C3 B1" \
  'iconv -f CP1252 -t UTF-8 "$p/setup.ini" > "$p/u" && mv "$p/u" "$p/setup.ini"'
run_case "UTF-8 byte-order mark" 1 'setup\.ini:1: error: the file begins with a UTF-8 byte-order mark' \
  '{ printf "\xEF\xBB\xBF"; cat "$sample/setup.ini"; } > "$p/setup.ini"'
run_case "byte undefined in 1252" 1 "${E}byte 0x81 \\(column 10\\) is no character of code page 1252" \
  'ini "$p" set Lang.de Exit "$(printf "Been\x81den")"'
run_case "UTF-16 file" 1 'setup\.ini: error: the file is UTF-16' \
  'iconv -f CP1252 -t UTF-16 "$sample/setup.ini" > "$p/setup.ini"'

# --- the archive ------------------------------------------------------------------------------
run_case "payload of 3 MiB" 1 'error: the payload archive is [0-9]+ bytes; the installer takes only archives below 3 MiB' \
  'head -c 3200000 /dev/urandom > "$p/big.bin"'
run_case "folder entries" 1 'error: member "skins/" is a folder entry' \
  'mkdir "$p/skins" && (cd "$p" && zip -qrX "$work/case.zip" .)'
run_case "member with a folder part" 1 'error: member "skins/extra.bmp" is stored with a folder part' \
  'mkdir "$p/skins" && cp "$p/logo.bmp" "$p/skins/extra.bmp" && (cd "$p" && zip -qX -D "$work/case.zip" * skins/extra.bmp)'
run_case "stored member" 0 'warning: member "setup\.ini" is stored without compression' \
  '(cd "$p" && zip -qX -9 "$work/case.zip" * && zip -qX -0 "$work/case.zip" setup.ini)'
run_case "bzip2 member" 1 'error: member "readme\.bz" uses compression method 12; the installer reads deflate only' \
  '(cd "$p" && seq 1000 > readme.bz && zip -qX -9 "$work/case.zip" * -x readme.bz && zip -qX -Z bzip2 "$work/case.zip" readme.bz)'
run_case "damaged member" 1 'error: member "app_readme\.txt" cannot be extracted: its data is damaged' \
  '(cd "$p" && zip -qX -0 "$work/case.zip" app_readme.txt && zip -qX -9 "$work/case.zip" * -x app_readme.txt) && python3 -c "
import sys; p=sys.argv[1]; d=bytearray(open(p,\"rb\").read()); i=d.index(b\"Zemtar external\"); d[i]^=1; open(p,\"wb\").write(d)" "$work/case.zip"'
run_case "members differing in case only" 1 'error: member "LOGO\.BMP" repeats "logo\.bmp"' \
  '(cd "$p" && cp logo.bmp LOGO.BMP && zip -qX -9 "$work/case.zip" logo.bmp $(ls | grep -v "^logo.bmp$"))'

# --- what the installer's formatter and escape reader make of a text -----------------------
# Its formatter knows "%s" (a width is read and ignored), numbers and "%%";
# anything else is printed as written and takes no name.
for conversion in '%-s' '%.20s' '%ls' '%hs' '%S' '%-20s'; do
  run_case "conversion $conversion" 1 "${E}\\[Lang\\.nl\\] DirCreateAsk: conversion \"${conversion}\" is not \"%s\" to the installer's formatter: it prints" \
    "ini \"\$p\" set Lang.nl DirCreateAsk 'Map\\n${conversion}\\nbestaat niet.'"
done
run_case "a width before s is read" 0 '0 errors, 0 warnings' \
  "ini \"\$p\" set Lang.nl DirCreateAsk 'Map\\n%20s\\nbestaat niet.'"
run_case "a lone percent sign" 0 "${W}\\[Lang\\.de\\] DirCreateFail: \"% \" is printed as written; write \"%%\"" \
  "ini \"\$p\" set Lang.de DirCreateFail '100 % genau: %s'"
run_case "backslash dropped" 0 "${W}\\[Lang\\.de\\] InstallDir: the backslash before \"P\" is dropped .*: the installer shows \"C:Program Files\"" \
  "ini \"\$p\" set Lang.de InstallDir 'C:\\Program Files'"
run_case "backslash at the end" 0 "${W}\\[Lang\\.es\\] Exit: the backslash at the end is dropped: the installer shows \"Salir\"" \
  "ini \"\$p\" set Lang.es Exit 'Salir\\'"
run_case "escapes that are escapes" 0 '0 errors, 0 warnings' \
  "ini \"\$p\" set Lang.de InstallDir 'C:\\\\Programme\\tZiel\\nOrdner'"

# --- folders the uninstaller leaves, names that clash -----------------------------------
run_case "language folder with a dot" 1 "${E}\\[Languages\\] \\.hidden: language folder \"\\.hidden\" begins with \"\\.\": the uninstaller never lists" \
  'ini "$p" add Languages ".hidden=en"'
run_case "skin folder with a dot" 1 "${E}\\[Skins\\] default: skin folder \"\\.skins\" begins with \"\\.\"" \
  'ini "$p" set Skins default ".skins"'
run_case "skin named with a dot" 1 "${E}\\[Skins\\] \\.blue: skin folder \"\\.blue\" begins with" \
  'ini "$p" add Skins ".blue=*"; ini "$p" raw "text + \"\\r\\n[Skin..blue]\\r\\nlogo.bmp=*\\r\\n\""'
run_case "two skins in one folder" 0 "${W}\\[Skins\\] blue: skin folder \"DEFAULT\" is also the folder of line [0-9]+" \
  'ini "$p" add Skins "blue=DEFAULT"; ini "$p" raw "text + \"\\r\\n[Skin.blue]\\r\\nlogo.bmp=*\\r\\n\""'
run_case "client named as the uninstaller" 1 "${E}\\[Setup\\] Exe: client program name \"ZmtRemov\\.EXE\" is the uninstaller's" \
  'ini "$p" set Setup Exe "ZmtRemov.EXE"'

# --- proposed folders -------------------------------------------------------------------
run_case "RootDir relative" 0 "${W}\\[Setup\\] RootDir: \"Zemtar\\\\Client\" is no full path" \
  'ini "$p" add Setup "RootDir=Zemtar\\Client"'
run_case "RootDir of 3 characters" 0 "${W}\\[Setup\\] RootDir: \"D:\\\\\" has 3 characters; the installer uses RootDir only when it is longer than 3" \
  'ini "$p" add Setup "RootDir=D:\\"'
run_case "DataDir with a reference" 0 "${W}\\[Setup\\] DataDir: \"%APPDATA%\\\\Zemtar\" holds an environment reference" \
  'ini "$p" add Setup "DataDir=%APPDATA%\\Zemtar"'
run_case "TempDir relative" 0 "${W}\\[Setup\\] TempDir: \"tmp\" is no full path" \
  'ini "$p" add Setup "TempDir=tmp"'
run_case "full folders" 0 '0 errors, 0 warnings' \
  'ini "$p" add Setup "RootDir=D:\\Apps\\Zemtar" "DataDir=\\\\server\\share\\zemtar" "TempDir=C:\\Temp\\z"'

# --- lines a profile reader may return otherwise -----------------------------------------
run_case "blanks around =" 0 "${W}\\[Sounds\\] extra\\.wav: blanks around \"=\": Wine returns the line as \"extra\\.wav=connect\\.wav\"" \
  'ini "$p" add Sounds "extra.wav = connect.wav"'
run_case "line without a key is listed" 1 "${E}\\[Apps\\] file name \"\" is empty: the installer refuses it" \
  'ini "$p" add Apps "=app_old.ini"'

# --- errors block, warnings do not; --strict makes warnings errors -----------------------------
# The shipped Swedish section lacks the nine progress texts: "??" in their place.
swedish='for k in iCore iBin iSkin iSound iLang iExtApp iConfig iIcons iStart; do ini "$p" delete Lang.se $k; done'
run_case "Swedish without progress texts" 0 ': 0 errors, 9 warnings$' "$swedish"
CHECK_ARGS=--strict run_case "Swedish without progress texts, strict" 1 \
  "${E}\\[Lang\\.se\\] iCore: missing: the installer shows \"\\?\\?\" in its place \\[--strict\\]" "$swedish"
CHECK_ARGS=--strict run_case "stored member, strict" 1 'error: member "setup\.ini" is stored without compression.*\[--strict\]' \
  '(cd "$p" && zip -qX -9 "$work/case.zip" * && zip -qX -0 "$work/case.zip" setup.ini)'
CHECK_ARGS=--strict run_case "clean payload, strict" 0 '0 errors, 0 warnings' ':'

[ "$failures" -eq 0 ] && echo "zmtpack check: all tests passed"
[ "$failures" -eq 0 ]
