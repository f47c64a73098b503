#!/usr/bin/env bash
# Proves the README's two commands on a fresh Debian 12 root: debootstraps a minimal system,
# clones the committed tree into it and runs setup and tests there. Needs root; takes a while.
set -euo pipefail
root=${1:-/var/tmp/tamlo-fresh-root}
repo=$(cd "$(dirname "$0")/.." && pwd)
mirror=${TAMLO_MIRROR:-http://deb.debian.org/debian}

command -v debootstrap >/dev/null || apt-get install -y -qq --no-install-recommends debootstrap
if [ ! -x "$root/usr/bin/apt-get" ]; then
    debootstrap --variant=minbase bookworm "$root" "$mirror"
fi

cleanup() {
    for m in dev/pts dev proc sys tmp; do umount -l "$root/$m" 2>/dev/null || true; done
}
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/tmp"
cp /etc/resolv.conf "$root/etc/resolv.conf"

rm -rf "$root/root/tamlo"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    bash -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null'
git clone -q "$repo" "$root/root/tamlo"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 CI=true \
    bash -c 'cd /root/tamlo && bash scripts/setup.sh && bash scripts/test.sh'
echo "fresh root: README commands passed"
