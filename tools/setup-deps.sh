#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with.
# Idempotent: returns at once when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqt6sql6-sqlite libqt6sql6-psql qt6-svg-dev libgl-dev libxkbcommon-dev libxcb1-dev
  libssl-dev libsqlite3-dev libpq-dev sqlite3 openssl libargon2-dev
  postgresql postgresql-contrib pgbouncer
  libqt6sql6-odbc unixodbc odbc-postgresql libsqliteodbc
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils fonts-dejavu-core openbox
  dpkg-dev file gdb debootstrap
  python3 argon2 python3-argon2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-deps: missing packages: ${missing[*]}" >&2
  echo "setup-deps: run this script as root (or with sudo) to install them" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# The server package must not start a cluster of its own: tests run a private one.
mkdir -p /usr/sbin && if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d && chmod +x /usr/sbin/policy-rc.d
  trap 'rm -f /usr/sbin/policy-rc.d' EXIT
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
