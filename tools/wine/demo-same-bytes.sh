#!/bin/sh
# The bundled demo harvested by epgharvest.exe under wine and by the Linux build: the same
# bytes in both profiles, and exit 0 from both. Run from the samples folder with the configuration's bare name,
# so that the root element names it alike and the Windows profile reader is given a name
# without a folder. Then the same run with no [Capture] (no tuner under wine): the build
# failure's lines and exit 2, and no guide written.
#   tools/wine/demo-same-bytes.sh LINUX_EPGHARVEST WINDOWS_EPGHARVEST_EXE SAMPLES_DIR WORK_DIR
set -eu
linux=$1
exe=$2
samples=$3
work=$4
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
rm -rf "$work"
mkdir -p "$work"
cp "$samples/demo.ini" "$samples/demo.ts" "$work/"
cd "$work"

"$linux" demo.ini linux.xml >linux.out
"$wine" "$exe" demo.ini windows.xml >windows.out
# The console's CR LF line ends are Windows' own; the words must be the same.
tr -d '\r' <windows.out >windows.lines
if ! cmp linux.xml windows.xml; then
    echo "FAIL: the guides differ"; exit 1
fi
if ! cmp linux.out windows.lines; then
    echo "FAIL: the printed lines differ"; diff linux.out windows.lines || true; exit 1
fi

# The standard profile likewise. The demo's texts are Latin-9 without a selector; the default
# table, ISO 6937, is a code page wine lacks (Windows has it).
cp demo.ini standard.ini
printf '\n[Output]\nProfile=standard\nDefaultCharset=ISO-8859-15\n' >>standard.ini
"$linux" standard.ini linux-standard.xml >/dev/null
"$wine" "$exe" standard.ini windows-standard.xml >/dev/null
if ! cmp linux-standard.xml windows-standard.xml; then
    echo "FAIL: the standard profile's guides differ"; exit 1
fi

grep -v '^\[Capture\]\|^File=\|^Clock=' demo.ini >nocapture.ini
code=0
"$wine" "$exe" nocapture.ini nocapture.xml >nocapture.out || code=$?
tr -d '\r' <nocapture.out >nocapture.lines
expected='LoadFilter(): Class not found, CreateClassEnumerator returned S_FALSE
Cannot load tuner device and connect network provider
Err: Could not Build the DVB-S BDA FilterGraph.'
if [ "$code" != 2 ] || [ "$(cat nocapture.lines)" != "$expected" ] || [ -e nocapture.xml ]; then
    echo "FAIL: without [Capture]: exit $code, guide $(ls nocapture.xml 2>/dev/null || echo none)"
    cat nocapture.lines; exit 1
fi
echo "demo: $(wc -c <windows.xml) bytes classic, $(wc -c <windows-standard.xml) bytes standard," \
    "the same from both builds; without [Capture] exit 2"
