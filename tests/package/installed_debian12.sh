#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root and runs what a
# user runs there: `controlesenha init --demo`, `lookup` and `status`, and
# the host program alterar-senha, whose window must open on a private X
# server (then closed with its own exit button, nothing changed). Every
# link and picture of the installed README must be in the installed tree.
#   installed_debian12.sh PACKAGE.deb CACHE-DIR
# Needs root (debootstrap, chroot, mounts) and Debian's mirror. The bare
# root made by debootstrap is kept in CACHE-DIR, with the packages apt
# fetched into it, so a second run neither bootstraps nor downloads again;
# each run installs into a fresh copy of the bare root.
set -euo pipefail
deb=$(realpath "$1")
cache=$(mkdir -p "$2" && realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "installed: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot)"
for tool in debootstrap chroot Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run tools/setup-deps.sh)"
done

# Debian's mirror as this machine's apt has it.
mirror=$(sed -n 's/^URIs:[[:space:]]*\(http[^[:space:]]*\/debian\)\/*$/\1/p' \
  /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb[[:space:]]\+\(http[^[:space:]]*\/debian\)\/*[[:space:]].*/\1/p' \
  /etc/apt/sources.list 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

base=$cache/base
if [ ! -f "$base/.complete" ]; then
  echo "installed: a bare Debian 12 root from $mirror (once; kept in $base)"
  rm -rf --one-file-system "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap failed"; }
  touch "$base/.complete"
fi

rootfs=$cache/root
mounts=()
xvfb_pid=""
host_pid=""
cleanup() {
  [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  # Left by a run that was killed.
  awk -v r="$rootfs/" 'index($2, r) == 1 {print $2}' /proc/mounts | sort -r |
    xargs -r -n 1 umount -l 2>/dev/null || true
  # Only once nothing is mounted inside: never through a bound /dev.
  if ! grep -q " $rootfs/" /proc/mounts; then rm -rf --one-file-system "$rootfs"; fi
}
trap cleanup EXIT
cleanup
cp -a "$base" "$rootfs"
mkdir -p "$cache/archives/partial" "$rootfs/tmp/.X11-unix"
bind() { mount --bind "$1" "$rootfs$2"; mounts+=("$rootfs$2"); }
mount -t proc proc "$rootfs/proc" && mounts+=("$rootfs/proc")
bind /dev /dev
bind "$cache/archives" /var/cache/apt/archives
bind /tmp/.X11-unix /tmp/.X11-unix
cp /etc/resolv.conf "$rootfs/etc/resolv.conf"
cp "$deb" "$rootfs/tmp/controlesenha.deb"

in_root() { chroot "$rootfs" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# As a terminal's user would run it.
as_user() {
  in_root /usr/sbin/runuser -u caixa -- /usr/bin/env HOME=/home/caixa LANG=C.UTF-8 \
    ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}

# The package and what its Depends bring, nothing more (no Recommends).
echo "installed: apt-get install $(basename "$deb") into a fresh copy"
export DEBIAN_FRONTEND=noninteractive
install_deb() {
  in_root apt-get install -y -q --no-install-recommends /tmp/controlesenha.deb \
    >"$cache/apt.log" 2>&1
}
if ! { [ -n "$(ls "$rootfs/var/lib/apt/lists" 2>/dev/null | grep -v lock)" ] && install_deb; }; then
  # No package lists yet, or lists that name files the mirror no longer has.
  in_root apt-get update -q >"$cache/apt-update.log" 2>&1 ||
    { tail -n 20 "$cache/apt-update.log" >&2; fail "apt-get update failed"; }
  install_deb || { tail -n 30 "$cache/apt.log" >&2; fail "the package does not install"; }
  # Keep the lists for the next run.
  rm -rf "$base/var/lib/apt/lists" && cp -a "$rootfs/var/lib/apt/lists" "$base/var/lib/apt/lists"
fi
in_root useradd -m caixa

# The installed README's links and pictures, in the installed tree.
"$here/readme_links.sh" "$rootfs/usr/share/doc/controlesenha/README.md"

echo "installed: controlesenha init --demo, lookup, status"
as_user controlesenha init --demo >"$cache/init.out" 2>&1 ||
  { cat "$cache/init.out" >&2; fail "controlesenha init --demo failed"; }
as_user controlesenha lookup DEMO --branch 001 >"$cache/lookup.out" 2>&1 ||
  { cat "$cache/lookup.out" >&2; fail "controlesenha lookup DEMO failed"; }
status=$(as_user controlesenha status DEMO 2>&1) || fail "controlesenha status DEMO: $status"
case "$status" in
  *'"operator":"DEMO"'*'"state":"expiring"'*) ;;
  *) fail "controlesenha status DEMO printed $status" ;;
esac

echo "installed: alterar-senha DEMO on a private X server"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$cache/display" 2>"$cache/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$cache/display" ] && break; sleep 0.1; done
[ -s "$cache/display" ] || { cat "$cache/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n 1 "$cache/display")"
as_user alterar-senha DEMO >"$cache/host.out" 2>&1 &
host_pid=$!
form=$(timeout 60 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
if [ -z "$form" ]; then
  cat "$cache/host.out" >&2
  fail "the installed alterar-senha opened no window"
fi
xwininfo -id "$form" | grep -q 'Map State: IsViewable' || fail "the form's window is not shown"
# The exit button (left 9, top 234, 70 by 46 as the form is drawn; the
# screen scales it) closes it without a change.
sleep 0.5
width=$(xdotool getwindowgeometry --shell "$form" | sed -n 's/^WIDTH=//p')
xdotool mousemove --window "$form" $(((44 * width + 268) / 537)) $(((257 * width + 268) / 537)) click 1
for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$host_pid" 2>/dev/null; then
  kill "$host_pid" 2>/dev/null || true
  fail "the installed alterar-senha did not close at its exit button"
fi
rc=0
wait "$host_pid" || rc=$?
host_pid=""
grep -q 'password not changed' "$cache/host.out" && [ "$rc" -le 1 ] ||
  { cat "$cache/host.out" >&2; fail "alterar-senha ended with status $rc"; }
echo "installed: $(basename "$deb") installs into Debian 12 and runs there"
