#!/usr/bin/env bash
# Builds the emulated x86 machine that runs the shipping 32-bit programs: a
# Debian 12 amd64 guest (its kernel runs 32-bit code) with Wine for win32,
# made from Debian's packages only, taken from the archive this machine's apt
# already uses. A first boot configures what could not be configured on the
# host and makes the win32 Wine prefix. The result lives in build/i686-vm/
# and is made again only when this script changes.
#
#   tools/i686-vm/image.sh          build when missing or out of date
#   tools/i686-vm/image.sh --force  build again
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
vm="$top/build/i686-vm"
mkdir -p "$vm"

key=$(sha256sum "$0" | cut -d' ' -f1)
exec 9>"$vm/.lock"
flock 9
if [ "${1:-}" != --force ] && [ -f "$vm/ready" ] && [ "$(cat "$vm/ready")" = "$key" ]; then
  exit 0
fi
rm -f "$vm/ready"

for tool in mmdebstrap qemu-system-x86_64 mke2fs; do
  command -v "$tool" >/dev/null || { echo "image: $tool missing (tools/setup.sh --i686-vm)" >&2; exit 1; }
done

# The archive lines of the host's own apt sources for bookworm (main, its
# updates and security), read now: nothing comes from anywhere else.
mapfile -t sources < <(python3 - <<'PY'
import glob, re
out = []
def add(uri, suite):
    if re.search(r'/debian(-security)?/?$', uri) and suite.startswith('bookworm'):
        line = 'deb %s %s main' % (uri, suite)
        if line not in out:
            out.append(line)
for f in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    for stanza in re.split(r'\n\s*\n', open(f).read()):
        fields = {}
        for l in stanza.splitlines():
            m = re.match(r'^([A-Za-z-]+):\s*(.*)$', l)
            if m:
                fields[m.group(1).lower()] = m.group(2).split()
        if 'deb' not in fields.get('types', []) or fields.get('enabled', ['yes'])[0] == 'no':
            continue
        for uri in fields.get('uris', []):
            for suite in fields.get('suites', []):
                add(uri, suite)
for f in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    try:
        lines = open(f).read().splitlines()
    except OSError:
        continue
    for l in lines:
        m = re.match(r'^deb\s+(?:\[[^\]]*\]\s+)?(\S+)\s+(\S+)', l)
        if m:
            add(m.group(1), m.group(2))
print('\n'.join(out))
PY
)
[ ${#sources[@]} -gt 0 ] || { echo "image: no bookworm archive in the host's apt sources" >&2; exit 1; }
printf 'image: archive: %s\n' "${sources[@]}"

root="$vm/root"
rm -f "$vm/root.img" "$vm/vmlinuz" "$vm/initrd.img"
t0=$(date +%s)

# The guest's init: no systemd. It mounts the basics and the host's shared
# folder, runs the command the host left in the run folder named on the
# kernel command line, records its exit status and powers the machine off.
init_script=$(cat <<'INIT'
#!/bin/sh
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export PATH
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev 2>/dev/null
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
hostname zemtar-guest
modprobe -a virtio_pci 9pnet_virtio 9p 2>/dev/null
mkdir -p /mnt/host
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 hostshare /mnt/host
run=$(sed -n 's/.*zemtar\.run=\([^ ]*\).*/\1/p' /proc/cmdline)
ctl="/mnt/host/$run"
if [ -n "$run" ] && [ -f "$ctl/command" ]; then
  echo "zemtar-init: running $run/command"
  ( cd /mnt/host && HOME=/root exec sh "$ctl/command" ) >"$ctl/output" 2>&1 </dev/null
  echo $? >"$ctl/status"
else
  echo "zemtar-init: no command in '$run'"
fi
sync
umount /mnt/host 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 30
INIT
)

# Stage 1: the amd64 system with its kernel, Wine (64-bit part), Xvfb and
# CTest (the tests run as CTest registered them on the host). A build of this
# same script that failed later resumes from its finished stage 1.
if [ "$(cat "$root/.zemtar-stage1" 2>/dev/null)" != "$key" ]; then
rm -rf "$root"
mmdebstrap --variant=apt --architectures=amd64,i386 \
  --include=linux-image-amd64,initramfs-tools,kmod,udev,mount,procps,wine,wine64,xvfb,x11-utils,cmake,liblnk-utils,file \
  --aptopt='Acquire::Languages "none"' \
  --customize-hook='printf "virtio_pci\nvirtio_blk\n9pnet\n9pnet_virtio\n9p\n" >> "$1/etc/initramfs-tools/modules"' \
  --customize-hook='chroot "$1" update-initramfs -u -k all' \
  --customize-hook='echo "/dev/vda / ext4 rw 0 1" > "$1/etc/fstab"' \
  --customize-hook='chroot "$1" apt-get clean' \
  bookworm "$root" "${sources[@]}"
echo "$key" >"$root/.zemtar-stage1"
fi
t1=$(date +%s)
echo "image: amd64 stage $((t1 - t0)) s"

# Stage 2: the 32-bit Wine, with its preloader (only recommended by wine32,
# but without it a 32-bit process cannot reserve the addresses of Wine's own
# DLLs: "could not load kernel32.dll, status c0000135"). The i386 postinst
# commands of libglib2.0-0 cannot run on this host ("Exec format error"); the
# first boot configures them.
mount_chroot() { for d in proc sys dev; do mount --bind "/$d" "$root/$d"; done; }
umount_chroot() { for d in dev sys proc; do umount -l "$root/$d" 2>/dev/null || true; done; }
trap umount_chroot EXIT
mount_chroot
chroot "$root" apt-get update -q >"$vm/i386-stage.log" 2>&1
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  wine32:i386 libwine:i386 wine32-preloader:i386 >>"$vm/i386-stage.log" 2>&1 || echo "image: i386 stage left packages to configure at first boot"
chroot "$root" apt-get clean
umount_chroot
[ -x "$root/usr/lib/wine/wine" ] && [ -x "$root/usr/lib/wine/wine-preloader" ] || { echo "image: wine32:i386 not installed (see $vm/i386-stage.log)" >&2; exit 1; }
trap - EXIT
t2=$(date +%s)
echo "image: i386 stage $((t2 - t1)) s"

printf '%s\n' "$init_script" >"$root/sbin/zemtar-init"
chmod 755 "$root/sbin/zemtar-init"
cp -L "$root/vmlinuz" "$vm/vmlinuz"
cp -L "$root/initrd.img" "$vm/initrd.img"
mke2fs -q -F -d "$root" -t ext4 -L zemtar-guest "$vm/root.img" 6G
rm -rf "$root"
t3=$(date +%s)
echo "image: kernel, initramfs and disk image $((t3 - t2)) s"

# First boot, writable: finish the i386 packages, make the win32 prefix.
cat >"$vm/provision.sh" <<'PROV'
set -x
export DEBIAN_FRONTEND=noninteractive
dpkg --configure -a
/usr/lib/i386-linux-gnu/glib-2.0/glib-compile-schemas /usr/share/glib-2.0/schemas
/usr/lib/i386-linux-gnu/glib-2.0/gio-querymodules /usr/lib/i386-linux-gnu/gio/modules
dpkg --audit
export WINEARCH=win32 WINEPREFIX=/root/.wine WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
rm -rf "$WINEPREFIX"
wine wineboot -i
# No window manager under Xvfb: Wine draws frames itself and does not stall
# when a top-level window hides.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
wineserver -w
touch /root/.wine/.zemtar-ready
test -f /root/.wine/system.reg && test -d /root/.wine/drive_c/windows/system32
PROV
ZEMTAR_VM_IMAGE_WRITABLE=1 "$here/run.sh" --timeout 1800 -- sh "${vm#$top/}/provision.sh"
t4=$(date +%s)
echo "image: provisioning boot $((t4 - t3)) s; whole build $((t4 - t0)) s"
echo "$key" >"$vm/ready"
