#!/bin/sh
# Installs every Debian package that building, running and testing need.
# Idempotent: checks each package with dpkg-query and only calls apt-get
# (update, then install) when something is missing. Works as root or via sudo,
# from any folder.
#
# Quiet: prints nothing when nothing is missing, else what it installs and
# "done". apt's and dpkg's own output goes to build/install-deps.log (in the
# repository, rewritten by every install); when a step fails, the log's last
# 40 lines are shown and the exit status is 1.
#
# INSTALL_DEPS_EXTRA: more package names to require, space-separated. A name
# that does not exist shows the failure path: apt gives up before it
# installs anything.
set -eu

cd "$(dirname "$0")/.."

packages="
build-essential
cmake
make
pkg-config
libagg-dev
libx11-dev
libfreetype-dev
libart-2.0-dev
libstb-dev
libcairo2-dev
qtbase5-dev
libgtest-dev
libgmock-dev
libbenchmark-dev
libbenchmark-tools
libpng-dev
xvfb
x11-apps
x11-utils
xauth
python3
python3-scipy
chromium
valgrind
libsvgpp-dev
libboost-dev
libxml2-dev
zlib1g-dev
openclipart-svg
fonts-dejavu-core
clang
libclang-rt-14-dev
${INSTALL_DEPS_EXTRA:-}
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

log=build/install-deps.log
mkdir -p build
# The redirections are this shell's, so the log belongs to the caller even
# when apt runs through sudo.
: >"$log"

failed() {
    echo "install-deps: $1 failed; the last lines of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
}

echo "install-deps: installing$missing"
$SUDO apt-get update >>"$log" 2>&1 || failed "apt-get update"
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends $missing >>"$log" 2>&1 ||
    failed "apt-get install"
echo "install-deps: done"
