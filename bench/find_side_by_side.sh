#!/usr/bin/env bash
# Find over 20 years as a whole process, next to RedNotebook's load + search
# of the same text, in one run. Makes the data set of the issue's shape
# (entries of ~1,800 characters, formatted as a rich editor writes them, some
# Chinese) with dayvane-dataset, in BUILD/bench/find-20y unless it is there.
#
#   bench/find_side_by_side.sh [BUILD] [RUNS]     (BUILD: build/bench)
#
# Prints the data set's size and, for each program, the median wall time and
# the median CPU time (user + system, all threads) over RUNS runs (default 9),
# alternating them so all see the same machine. The third is the yardstick of
# the CPU time: markup_strip_loop, a plain loop that reads the same month
# files and strips their RTF markup, byte by byte on one core. On a machine shared with
# other work the CPU times are the steadier figure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/bench}
runs=${2:-9}
set_dir="$build/bench/find-20y"
phrase="an absent phrase"
if [ ! -d "$set_dir/app/DATA1" ]; then
  "$build/bin/dayvane-dataset" "$set_dir/app" --years 20 --start-year 2000 --text-chars 1800 \
    --rednotebook "$set_dir/rednotebook" >/dev/null
fi
echo "data set: $(ls "$set_dir/app/DATA1" | wc -l) month files, $(du -sb "$set_dir/app/DATA1" | cut -f1) bytes;" \
  "RedNotebook copy: $(du -sb "$set_dir/rednotebook" | cut -f1) bytes"
ours=() peer=() ours_cpu=() peer_cpu=() loop=() loop_cpu=()
loop_bin="$build/bench/markup_strip_loop"
have_peer=1
python3 -c 'import sys; sys.path.insert(0, "/usr/share/rednotebook"); import rednotebook.storage' 2>/dev/null || have_peer=0
# Wall and CPU microseconds of one whole process.
times=$(mktemp)
trap 'rm -f "$times"' EXIT
measure() {
  local s e
  s=$(date +%s%N)
  /usr/bin/time -o "$times" -f "%U %S" "$@" >/dev/null 2>&1 || true
  e=$(date +%s%N)
  echo "$(( (e - s) / 1000 )) $(tail -n 1 "$times" | awk '{printf "%d", ($1 + $2) * 1000000}')"
}
for ((i = 0; i < runs; i++)); do
  read -r w c < <(measure "$build/bin/dayvane-records" find "$set_dir/app" "$phrase")
  ours+=("$w"); ours_cpu+=("$c")
  if [ -x "$loop_bin" ]; then
    read -r w c < <(measure "$loop_bin" "$set_dir/app")
    loop+=("$w"); loop_cpu+=("$c")
  fi
  if [ $have_peer = 1 ]; then
    read -r w c < <(measure python3 "$top/bench/rednotebook_find.py" "$set_dir/rednotebook" "$phrase")
    peer+=("$w"); peer_cpu+=("$c")
  fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'; }
echo "dayvane-records find (whole process): median $(median "${ours[@]}") ms wall, $(median "${ours_cpu[@]}") ms CPU over $runs runs"
if [ -x "$loop_bin" ]; then
  echo "plain byte loop, read + strip markup (whole process): median $(median "${loop[@]}") ms wall, $(median "${loop_cpu[@]}") ms CPU over $runs runs"
fi
if [ $have_peer = 1 ]; then
  echo "RedNotebook load + search (whole process): median $(median "${peer[@]}") ms wall, $(median "${peer_cpu[@]}") ms CPU over $runs runs"
else
  echo "RedNotebook is not installed (apt-get install rednotebook): ours alone"
fi
