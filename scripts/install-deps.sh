#!/bin/sh
# Installs every Debian package that building, running and testing need.
# Idempotent: checks each package with dpkg-query and only calls apt-get
# (update, then install) when something is missing. Works as root or via sudo.
set -eu

packages="
build-essential
cmake
make
pkg-config
libagg-dev
libx11-dev
libfreetype-dev
libcairo2-dev
qtbase5-dev
libgtest-dev
libgmock-dev
libbenchmark-dev
libpng-dev
xvfb
x11-apps
x11-utils
xauth
python3
valgrind
"

missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    if [ "$status" != "installed" ]; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: missing packages:$missing; run as root or install sudo" >&2
    exit 1
fi

echo "install-deps: installing$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
