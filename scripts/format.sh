#!/usr/bin/env bash
# Formats the C++ sources with clang-format and the project's .clang-format.
#   scripts/format.sh           formats every tracked .cpp and .h in place
#   scripts/format.sh --check   changes nothing; lists the files that the
#                               formatter would change, exit status 1 if any
#   scripts/format.sh FILE...   formats only these files
set -euo pipefail
cd "$(dirname "$0")/.."
# clang-format comes from Debian, as everything else (scripts/deps.sh).
command -v clang-format >/dev/null || scripts/deps.sh clang-format
formatter=$(command -v clang-format)
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -eq 0 ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  files=("$@")
fi
status=0
for file in "${files[@]}"; do
  if [ "$check" = 1 ]; then
    if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
      echo "$file"
      status=1
    fi
  else
    "$formatter" --style=file -i "$file"
  fi
done
exit $status
