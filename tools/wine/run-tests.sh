#!/bin/sh
# Runs the Windows build's tests (ctest) under wine, in a fresh wine prefix inside the build
# folder. wine's server and boot are started first, detached from this shell: started by the
# first test instead, wine's services would inherit ctest's output pipe and ctest would wait
# for them for ever.
#   tools/wine/run-tests.sh BUILD_DIR [JOBS]
set -eu
build=$(cd "$1" && pwd)
jobs=${2:-2}
wine=/usr/lib/wine
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
setsid "$wine/wineserver" -p </dev/null >/dev/null 2>&1 &
setsid -w "$wine/wine64" wineboot -i </dev/null >/dev/null 2>&1
status=0
(cd "$build" && ctest -j "$jobs" --output-on-failure) || status=$?
"$wine/wineserver" -k || true
exit $status
