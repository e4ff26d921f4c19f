#!/usr/bin/env bash
# Builds one libFuzzer target with clang in its own build tree and runs it for
# a bounded time (default 60 s; not part of CI).
#
#   fuzz/run-fuzz.sh TARGET [SECONDS] [extra libFuzzer arguments...]
#
# TARGET is rtf (the RTF reader), rtf-scan (the search scanner against it), registry (the registry file parser), records
# (the record-file reader), ini (the INI reader) or backup (the restore's check of an archive). Each corpus starts from
# the fixtures listed below and grows in build-fuzz/fuzz/TARGET-corpus. A
# crash leaves its input as build-fuzz/fuzz/crash-*; once fixed, keep it as a
# regression case in the normal test suite.
#
# Needs clang with libFuzzer. On Debian: apt-get install clang libclang-rt-14-dev
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: run-fuzz.sh rtf|rtf-scan|registry|records|ini|backup [SECONDS] [libFuzzer arguments...]}
shift
seconds=${1:-60}
shift || true
build="$top/build-fuzz"
cxx=${CXX_FUZZ:-clang++-14}
cc=${CC_FUZZ:-clang-14}

if ! command -v "$cxx" >/dev/null; then
  echo "run-fuzz.sh: $cxx not found; install clang and libclang-rt-14-dev (apt-get)" >&2
  exit 2
fi
if ! "$cxx" -print-file-name=libclang_rt.fuzzer-x86_64.a | grep -q /; then
  echo "run-fuzz.sh: libFuzzer missing; install libclang-rt-14-dev (apt-get)" >&2
  exit 2
fi

extra=()
case "$target" in
  rtf)
    exe=rtf_reader_fuzz
    seeds() { find "$top/tests/data/rtf" -name '*.rtf' -exec cp -n {} "$corpus/" \; ; }
    extra=(-dict="$top/fuzz/rtf.dict") ;;
  rtf-scan)
    exe=rtf_scan_fuzz
    seeds() { find "$top/tests/data/rtf" -name '*.rtf' -exec cp -n {} "$corpus/" \; ; }
    extra=(-dict="$top/fuzz/rtf.dict") ;;
  registry)
    exe=registry_format_fuzz
    seeds() { find "$top/fuzz/seeds/registry" -type f -exec cp -n {} "$corpus/" \; ; }
    extra=(-dict="$top/fuzz/registry.dict") ;;
  records)
    exe=record_file_fuzz
    seeds() { find "$top/fuzz/seeds/records" -type f -exec cp -n {} "$corpus/" \; ; } ;;
  ini)
    exe=ini_reader_fuzz
    seeds() { find "$top/fuzz/seeds/ini" -type f -exec cp -n {} "$corpus/" \; ; } ;;
  backup)
    exe=backup_archive_fuzz
    seeds() { find "$top/fuzz/seeds/backup" -type f -exec cp -n {} "$corpus/" \; ; } ;;
  *)
    echo "run-fuzz.sh: unknown target '$target' (rtf, rtf-scan, registry, records, ini, backup)" >&2
    exit 2 ;;
esac

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
  -DDAYVANE_BUILD_TESTS=OFF -DDAYVANE_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target "$exe" -j2

corpus="$build/fuzz/$target-corpus"
mkdir -p "$corpus"
seeds

cd "$build/fuzz"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "./$exe" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  "${extra[@]}" "$@" "$corpus"
