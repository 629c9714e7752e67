#!/bin/sh
# Builds the Debian package (tools/build-deb.sh) and tests it on a clean Debian 12 made by
# mmdebstrap: installed with apt-get, then run as an ordinary user
# (tests/packaging/test_clean_debian.py). Needs root (mmdebstrap, chroot, mounts); exits 77
# when not run as root. A step of ./test.sh.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "tools/test-deb.sh: needs root (mmdebstrap, chroot); skipped" >&2
    exit 77
fi
"$root/tools/install-deps.sh" "$root/tools/deps-run.txt" "$root/tools/deps-test.txt" \
    "$root/tools/deps-deb.txt"
# A failed build stops here (set -e), its reasons on standard error.
package=$("$root/tools/build-deb.sh")
cd "$root/tests/packaging"
GLYPHWELL_DEB=$package PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 -m unittest -v \
    test_clean_debian
