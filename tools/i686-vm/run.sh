#!/usr/bin/env bash
# Boots the emulated x86 machine (tools/i686-vm/image.sh) with this source
# tree shared into it at /mnt/host, runs one command there (in /mnt/host, as
# root, with sh), powers it off and returns the command's exit status, its
# output printed here. It never waits for ever: past the time limit the
# machine is stopped (status 124), and a guest kernel crash ends the run.
# The guest's disk is used as a snapshot: nothing a run changes is kept.
#
#   tools/i686-vm/run.sh [--timeout SECONDS] [--cpus N] [--memory MB] -- COMMAND...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
vm="$top/build/i686-vm"
limit=1800 cpus=2 memory=2048
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) limit=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --memory) memory=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--timeout S] [--cpus N] [--memory MB] -- COMMAND..." >&2; exit 2; }
for f in root.img vmlinuz initrd.img; do
  [ -f "$vm/$f" ] || { echo "run: $vm/$f missing: run tools/i686-vm/image.sh" >&2; exit 2; }
done

mkdir -p "$vm/runs"
ctl=$(mktemp -d "$vm/runs/run.XXXXXX")
rel=${ctl#$top/}
{
  printf '# written by tools/i686-vm/run.sh\n'
  printf '%q ' "$@"; printf '\n'
} >"$ctl/command"

drive="file=$vm/root.img,format=raw,if=virtio,snapshot=on"
[ "${ZEMTAR_VM_IMAGE_WRITABLE:-}" = 1 ] && drive="file=$vm/root.img,format=raw,if=virtio"

# -cpu max,smap=off: qemu 7.2's TCG mishandles IRET with SMAP enabled and
# the guest kernel oopses in the first 32-bit Wine process.
start=$(date +%s)
timeout -k 20 "$limit" nice -n "${ZEMTAR_VM_NICE:-10}" qemu-system-x86_64 -accel tcg -cpu max,smap=off \
  -smp "$cpus" -m "$memory" -nographic -no-reboot -nic none -serial "file:$ctl/console.log" -monitor none \
  -kernel "$vm/vmlinuz" -initrd "$vm/initrd.img" \
  -append "console=ttyS0 root=/dev/vda rw init=/sbin/zemtar-init panic=1 oops=panic quiet zemtar.run=$rel" \
  -drive "$drive" \
  -virtfs "local,path=$top,mount_tag=hostshare,security_model=none,id=hostshare" \
  </dev/null >"$ctl/qemu.log" 2>&1
qemu_rc=$?
elapsed=$(( $(date +%s) - start ))

[ -f "$ctl/output" ] && cat "$ctl/output"
if [ $qemu_rc = 124 ] || [ $qemu_rc = 137 ]; then
  echo "run: time limit of $limit s reached; machine stopped (console: $ctl/console.log)" >&2
  exit 124
fi
if [ ! -f "$ctl/status" ]; then
  echo "run: the guest ended without finishing the command (qemu status $qemu_rc, $elapsed s); console:" >&2
  tail -n 40 "$ctl/console.log" >&2
  cat "$ctl/qemu.log" >&2
  exit 125
fi
rc=$(cat "$ctl/status")
echo "run: guest command status $rc after $elapsed s" >&2
rm -rf "$ctl"
exit "$rc"
