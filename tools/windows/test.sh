#!/bin/bash
# Runs the Windows build's tests under Wine on a private Xvfb display:
#   1. the unit and widget tests of build-windows/ through CTest (Wine is CMake's
#      crosscompiling emulator), the widget tests once more on Qt's "windows" platform;
#      the HTTPS and client tests each start the Linux test service themselves;
#   2. the end-to-end run: glyphwell.exe from dist/ captures a region of a known picture
#      and recognises it against the Linux HTTPS test service, reads a picture with the
#      built-in recogniser, and hands `--capture` to the running program (also one in the
#      tray of --background), whose lines then reach the clipboard; the capture shortcut
#      (tests/windows/test_wine_end_to_end.py);
#   3. the installer dist/Glyphwell-<version>-win64-setup.exe, in a Wine prefix of its own:
#      silent install, the installed program, silent uninstall (test_wine_installer.py).
# Build first with tools/windows/build.sh (or run build.sh --test). Exits non-zero on any
# failure; what Wine cannot judge is listed as skipped, with the reason.
set -euo pipefail

readonly here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly root=$(cd "$here/../.." && pwd)
readonly build=$root/build-windows
readonly prefixes=$build/windows-prefixes.txt

if [ ! -f "$prefixes" ]; then
    echo "No Windows build: run tools/windows/build.sh first." >&2
    exit 2
fi

say() { printf '\n== %s\n' "$*"; }

xvfb_pid=""
pictures=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$pictures" ] && rm -rf "$pictures"
    return 0
}
trap cleanup EXIT

# A private X server for Wine (its windows, its clipboard and its screen).
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$display_file" \
    >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$display_file")"
rm -f "$display_file"

# Starting the prefix (about 12 s the first time) and the server once, before the tests.
"$here/wine-run.sh" --prefixes "$prefixes" cmd /c exit >/dev/null 2>&1 || true

# The decoder tests' pictures and the recogniser tests' screen text, written here by
# Python as the Linux tests write them: a test under Wine cannot learn whether a Python
# program it started succeeded.
pictures=$(mktemp -d)
/usr/bin/python3 "$root/tests/imaging/decoders/make_pictures.py" "$pictures/decoders"
export GLYPHWELL_TEST_PICTURES="Z:${pictures//\//\\}\\decoders"
corpus=$pictures/corpus
/usr/bin/python3 "$root/tests/localocr/make_corpus.py" "$corpus"
/usr/bin/python3 "$root/tests/localocr/make_corpus.py" "$corpus" capture
/usr/bin/python3 "$root/tests/localocr/make_corpus.py" "$corpus" dense 1500
/usr/bin/python3 "$root/tests/localocr/make_corpus.py" "$corpus" long 9000
export GLYPHWELL_TEST_CORPUS="Z:${corpus//\//\\}"

failed=0
say "Unit and widget tests under Wine (widgets on the offscreen platform)"
ctest --test-dir "$build" -j2 --output-on-failure --timeout 300 || failed=1

say "Widget tests under Wine on Qt's windows platform"
QT_QPA_PLATFORM=windows ctest --test-dir "$build" -j2 --output-on-failure --timeout 300 \
    -L "^widget$" || failed=1

say "End to end under Wine: glyphwell.exe, a region capture and a recognition"
(cd "$root/tests/windows" && /usr/bin/python3 -m unittest -v test_wine_end_to_end) || failed=1

say "The installer under Wine: silent install, the installed program, silent uninstall"
(cd "$root/tests/windows" && /usr/bin/python3 -m unittest -v test_wine_installer) || failed=1

cat <<'EOF'

== Not tested under Wine (a real Windows machine must confirm these)
- Translucency of the capture overlay: Wine has no compositor and draws a layered
  window opaque, so the 150/255 veil cannot be seen or measured.
- The pixels of a capture: Wine's screen copy includes the layered overlay, so the
  region comes back as its colour key; the end-to-end test checks the rest of the
  exchange and skips the pixel comparison when it sees the key.
- Esc on the capture overlay: GetAsyncKeyState does not see xdotool's key under Wine.
- The capture shortcut pressed while another program has the keyboard: Wine sees keys
  only while one of its own windows has it, so the test presses it over the window.
- The exact text the profile API leaves around a changed key: Wine drops blank lines.
- DPAPI refusing a tampered blob: Wine's CryptUnprotectData accepts some altered
  blobs that Windows refuses; only the round trip is tested.
- The Linux-only test areas and cases (Python oracles on files, openssl s_server and
  certificates made by the openssl command, X11 tools, AT-SPI, the recogniser's
  rendered corpus): Linux runs them. The HTTPS and client tests do run here, each
  against its own Linux test service.
EOF
exit "$failed"
