#!/usr/bin/env bash
# Installs what is missing, builds Dayvane and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAYVANE_BUILD_TESTS=OFF
cmake --build "$top/build/release"
exec "$top/build/release/bin/dayvane" "$@"
