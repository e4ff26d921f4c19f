#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers and runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDAYVANE_BUILD_TESTS=OFF -DDAYVANE_BUILD_BENCH=ON
cmake --build "$top/build/bench"
for b in "$top"/build/bench/bench/*; do
  if [ -x "$b" ] && [ -f "$b" ]; then echo "== $(basename "$b")"; "$b"; fi
done
