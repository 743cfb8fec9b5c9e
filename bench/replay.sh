#!/usr/bin/env bash
# Whole-program replay benchmark: generates a full-transponder capture (about 5 % SI packets)
# and an SI-only carousel with gencapture, harvests each with the real epgharvest binary in both
# output profiles, and sets the speed against plain reading of the same file (`cat FILE >
# /dev/null`), and the standard profile's against the classic one's, measured alternately in
# the same run from the page cache. Also shows that the classic profile's peak resident memory
# stays flat however long the capture is, and that the standard profile's stays under 16 MiB
# plus the document it writes.
#
#   bench/replay.sh [BIN_DIR [WORK_DIR]]     defaults: build/bin, build/replay
#
# Environment: RUNS (measurements per capture, best counts; default 7), CPU (a core both cat
# and epgharvest are pinned to with taskset; default: not pinned, as epgharvest reads ahead on
# a second core while the first parses; CPU=0 pins both to core 0), TRANSPONDER_SIZE
# (default 1G), CAROUSEL_SIZE (default 256M), SERVICES (default 120), DAYS (default 7),
# KEEP=1 keeps the captures for the next run (they are regenerated only when missing).
#
# Disk: one capture at a time in WORK_DIR (TRANSPONDER_SIZE), all of them with KEEP=1.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
work=${2:-$bin/../replay}
runs=${RUNS:-7}
cpu=${CPU-}
transponderSize=${TRANSPONDER_SIZE:-1G}
carouselSize=${CAROUSEL_SIZE:-256M}
services=${SERVICES:-120}
days=${DAYS:-7}
start=2026-01-15T18:00:00Z

# Targets.
minRatio=0.9            # of cat's speed, full transponder
minCarouselMBps=3000    # SI-only carousel
maxRssKiB=$((16 * 1024))
minStandardRatio=0.8    # standard profile, of the classic profile's speed

for tool in epgharvest gencapture; do
  [ -x "$bin/$tool" ] || { echo "replay.sh: $bin/$tool not found (build first)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "replay.sh: /usr/bin/time missing (Debian package time)" >&2; exit 2; }
command -v xmllint >/dev/null || { echo "replay.sh: xmllint missing (libxml2-utils)" >&2; exit 2; }
dtd=/usr/share/xmltv/xmltv.dtd
[ -r "$dtd" ] || { echo "replay.sh: $dtd missing (Debian package xmltv-util)" >&2; exit 2; }
pin=()
if [ -n "$cpu" ]; then
  command -v taskset >/dev/null || { echo "replay.sh: taskset missing; set CPU= to run unpinned" >&2; exit 2; }
  pin=(taskset -c "$cpu")
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)

now_ns() { date +%s%N; }

# gencapture NAME SI_SHARE SIZE: the capture NAME.ts of the common line-up.
generate() {
  local name=$1 share=$2 size=$3
  if [ "${KEEP:-0}" = 1 ] && [ -s "$work/$name.ts" ]; then return; fi
  "$bin/gencapture" --services "$services" --days "$days" --si-share "$share" --size "$size" \
    --seed 1 --start "$start" --out "$work/$name.ts" 2>&1 | sed 's/^/  /'
}

# A capture of null packets only: what the program takes with no SI to keep.
null_capture() {
  local file=$work/$1.ts
  { printf '\107\037\377\020'; head -c 184 /dev/zero | tr '\0' '\377'; } > "$file"
  for _ in $(seq 16); do cat "$file" "$file" > "$file.tmp"; mv "$file.tmp" "$file"; done
}

# The configurations of a capture, NAME.ini (classic) and NAME-standard.ini: the bundled demo's
# tuner, the capture as tuner 1 on the stream's own clock. The idle period is far longer than
# any run, so a run that ends with 0 has read its capture to the end. The generator's Latin
# texts carry no selector and are Latin-1.
configure() {
  local profile ini
  for profile in classic standard; do
    ini=$work/$1.ini
    [ "$profile" = standard ] && ini=$work/$1-standard.ini
    cat > "$ini" <<EOF
[Tuner]
Timeout=3600
Transponder=12303000
SignalPolarisation=0
SymbolRate=27500
DVBS2=0
BAT=0

[Capture]
File=$1.ts
Clock=stream

[Output]
Profile=$profile
DefaultCharset=ISO-8859-1
EOF
  done
}

# timed TIME_FILE OUTPUT COMMAND...: runs the command (pinned) under /usr/bin/time -v, its
# output to OUTPUT; prints the wall-clock nanoseconds.
timed() {
  local tf=$1 out=$2 t0 t1
  shift 2
  t0=$(now_ns)
  /usr/bin/time -v -o "$tf" "${pin[@]}" "$@" > "$out" 2>&1 || return 1
  t1=$(now_ns)
  echo $((t1 - t0))
}

field() { sed -n "s/^[[:space:]]*$2: //p" "$1"; }
cpu_seconds() { echo "$(field "$1" 'User time (seconds)') $(field "$1" 'System time (seconds)')" | awk '{printf "%.2f", $1 + $2}'; }

# harvest RUN: one harvest with RUN.ini into RUN.xml; the best time and its CPU seconds, and the
# peak RSS of all, go to best[RUN], cpu[RUN] and rss[RUN].
declare -A best cpu rss
harvest() {
  local run=$1 ns r
  ns=$(timed "$work/$run.time" "$work/$run.log" "$bin/epgharvest" "$work/$run.ini" \
    "$work/$run.xml") ||
    { echo "replay.sh: epgharvest failed with $run.ini:" >&2; cat "$work/$run.log" >&2; exit 1; }
  r=$(field "$work/$run.time" 'Maximum resident set size (kbytes)')
  if [ "$r" -gt "${rss[$run]:-0}" ]; then rss[$run]=$r; fi
  if [ "${best[$run]:-0}" = 0 ] || [ "$ns" -lt "${best[$run]}" ]; then
    best[$run]=$ns
    cpu[$run]=$(cpu_seconds "$work/$run.time")
  fi
}

# check RUN [DTD]: the guide is well-formed (valid against the DTD when one is given) and
# closed; its channels and programmes are counted into `channels` and `programmes`.
check() {
  local xml=$work/$1.xml
  xmllint --noout --nonet ${2:+--dtdvalid "$2"} "$xml" 2>/dev/null ||
    { echo "replay.sh: $1.xml is not ${2:+valid against $2}${2:-well-formed}" >&2; exit 1; }
  [ "$(tail -c 7 "$xml")" = "$(printf '</tv>\r')" ] ||
    { echo "replay.sh: $1.xml does not end with </tv>" >&2; exit 1; }
  channels=$(grep -c '^<channel ' "$xml" || true)
  programmes=$(grep -c '^<programme ' "$xml" || true)
}

# measure NAME: best of RUNS for cat, the classic and the standard profile on NAME.ts, run in
# turn so that all three meet the same load.
measure() {
  local name=$1 file=$work/$1.ts i ns
  size=$(stat -c %s "$file")
  cat "$file" > /dev/null   # into the page cache
  loadBefore=$(cut -d' ' -f1 /proc/loadavg)
  bestCat=0
  for i in $(seq "$runs"); do
    ns=$(timed "$work/cat.time" /dev/null cat "$file")
    if [ "$bestCat" = 0 ] || [ "$ns" -lt "$bestCat" ]; then bestCat=$ns; fi
    harvest "$name"
    harvest "$name-standard"
  done
  load="$loadBefore-$(cut -d' ' -f1 /proc/loadavg)"
}

mbps() { awk -v b="$1" -v ns="$2" 'BEGIN { printf "%.0f", b / (ns / 1e9) / 1e6 }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.0f MiB", b / 1048576 }'; }
verdict() { if awk "BEGIN { exit !($1) }"; then echo PASS; else echo FAIL; fi; }

echo "epgharvest replay benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')," \
  "commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1);" \
  "pinned to: ${cpu:-none}; best of $runs; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "captures in $work: $services services, $days days of schedule, seed 1"

# Each capture is made, measured and (without KEEP=1) removed in turn, so the disk holds one.
failed=0
rows=()
declare -A sizeOf
for name in transponder carousel transponder-short carousel-short no-si; do
  case $name in
    transponder) generate "$name" 5 "$transponderSize" ;;
    carousel) generate "$name" 100 "$carouselSize" ;;
    transponder-short) generate "$name" 5 "$carouselSize" ;;
    carousel-short) generate "$name" 100 64M ;;
    no-si) null_capture "$name" ;;
  esac
  configure "$name"
  sync
  measure "$name"
  sizeOf[$name]=$size
  catMBps=$(mbps "$size" "$bestCat")
  for run in "$name" "$name-standard"; do
    harvestMBps=$(mbps "$size" "${best[$run]}")
    ratio=$(awk -v c="$bestCat" -v h="${best[$run]}" 'BEGIN { printf "%.2f", c / h }')
    checks=()
    if [ "$run" = "$name" ]; then
      check "$run"
      case $name in
        transponder) v=$(verdict "$ratio >= $minRatio"); checks+=("ratio>=$minRatio $v") ;;
        carousel) v=$(verdict "$harvestMBps >= $minCarouselMBps"); checks+=(">=$minCarouselMBps MB/s $v") ;;
        *) v=PASS ;;
      esac
      rssLimit=$maxRssKiB
      rssText="RSS<16MiB"
    else
      check "$run" "$dtd"
      # The standard profile holds its document until the end: 16 MiB on top of it.
      documentKiB=$(( $(stat -c %s "$work/$run.xml") / 1024 ))
      rssLimit=$(( maxRssKiB + documentKiB ))
      rssText="RSS<16MiB+doc($((documentKiB / 1024)) MiB)"
      # The speed target applies where the classic ones do: the two full-length captures.
      speed=$(awk -v c="${best[$name]}" -v s="${best[$run]}" 'BEGIN { printf "%.2f", c / s }')
      case $name in
        transponder|carousel)
          v=$(verdict "$speed >= $minStandardRatio"); checks+=("${speed}x classic>=$minStandardRatio $v") ;;
        *) v=PASS; checks+=("${speed}x classic") ;;
      esac
    fi
    rv=$(verdict "${rss[$run]} < $rssLimit")
    [ "$v" = PASS ] && [ "$rv" = PASS ] || failed=1
    rows+=("$(printf '%-26s %8s %9s %11s %6s %8s %7.1f MiB %5s %7s %11s  %s' "$run" "$(mib "$size")" \
      "$catMBps" "$harvestMBps" "$ratio" "${cpu[$run]}" \
      "$(awk -v k="${rss[$run]}" 'BEGIN{print k/1024}')" "$channels" "$programmes" "$load" \
      "$(IFS=,; echo "${checks[*]}${checks[*]:+, }")$rssText $rv")")
  done
  [ "${KEEP:-0}" = 1 ] || rm -f "$work/$name.ts"
done

echo
printf '%-26s %8s %9s %11s %6s %8s %11s %5s %7s %11s  %s\n' run size "cat MB/s" "harvest MB/s" \
  ratio "cpu s" "peak RSS" chans progs load checks
for row in "${rows[@]}"; do echo "$row"; done

# Memory of the classic profile: the same line-up replayed four times as long must not need
# more; what the SI adds over a capture without any is the parser state (services, names, event
# ids) and the heap around it.
grow=$(( rss[transponder] - rss[transponder-short] ))
growCarousel=$(( rss[carousel] - rss[carousel-short] ))
state=$(( rss[transponder] - rss[no-si] ))
flat=$(verdict "$grow < 1024 && $growCarousel < 1024")
[ "$flat" = PASS ] || failed=1
echo
echo "classic peak RSS growth with capture length: transponder $(mib "${sizeOf[transponder-short]}")" \
  "-> $(mib "${sizeOf[transponder]}"): $grow KiB; carousel $(mib "${sizeOf[carousel-short]}")" \
  "-> $(mib "${sizeOf[carousel]}"): $growCarousel KiB (< 1 MiB: $flat)"
echo "classic parser state and its heap (RSS over the no-SI capture): $state KiB;" \
  "footprint without it: ${rss[no-si]} KiB"
echo "standard profile over the no-SI capture: $(( rss[transponder-standard] - rss[no-si-standard] )) KiB" \
  "for a $(( $(stat -c %s "$work/transponder-standard.xml") / 1024 )) KiB document"
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
