#!/bin/sh
# Installs the Debian packages of the given lists (default: tools/deps-run.txt) that are not
# installed yet (idempotent). Usage: tools/install-deps.sh [list ...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 0 ] && set -- "$here/deps-run.txt"
missing=""
for package in $(cat "$@" | grep -v '^\s*#' | tr -s ' \n' '\n' | grep -v '^$'); do
    if ! dpkg -s "$package" >/dev/null 2>&1; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt run (an update in the background, a second build) may hold the lock: wait for
# it instead of failing at once.
lock_wait="-o DPkg::Lock::Timeout=900"
# shellcheck disable=SC2086
$sudo_cmd apt-get $lock_wait update -qq
# shellcheck disable=SC2086
$sudo_cmd apt-get $lock_wait install -y -qq --no-install-recommends $missing
