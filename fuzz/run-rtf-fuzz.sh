#!/usr/bin/env bash
# Builds the RTF reader's libFuzzer target with clang in its own build tree and
# runs it for a bounded time (default 60 s; not part of CI).
#
#   fuzz/run-rtf-fuzz.sh [SECONDS] [extra libFuzzer arguments...]
#
# The corpus starts from the RTF fixtures in tests/data/rtf and grows in the
# build tree. A crash leaves its input as build-fuzz/fuzz/crash-*; keep it as a
# fixture in tests/data/rtf/fuzz/ once fixed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build="$top/build-fuzz"
cxx=${CXX_FUZZ:-clang++-14}
cc=${CC_FUZZ:-clang-14}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
  -DDAYVANE_BUILD_TESTS=OFF -DDAYVANE_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target rtf_reader_fuzz -j2

corpus="$build/fuzz/rtf-corpus"
mkdir -p "$corpus"
find "$top/tests/data/rtf" -name '*.rtf' -exec cp -n {} "$corpus/" \;

cd "$build/fuzz"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec ./rtf_reader_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict="$top/fuzz/rtf.dict" "$@" "$corpus"
