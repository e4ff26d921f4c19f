#!/usr/bin/env bash
# Installs what is missing, builds Dayvane optimised and without the tests,
# and makes the Debian package build/package/dayvane_<version>_<arch>.deb:
# the programs, the shipped pictures and sayings, the desktop entry, the icon,
# the AppStream metainfo and the manual pages, with the dependencies computed
# by dpkg-shlibdeps. Install it with: sudo apt-get install ./dayvane_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/package"
"$top/scripts/deps.sh" dpkg-dev fakeroot file
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDAYVANE_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DDAYVANE_REQUIRE_MAN_PAGES=ON
cmake --build "$build"
appstreamcli validate --no-net "$top"/data/*.metainfo.xml
(cd "$build" && cpack -G DEB)
ls -1 "$build"/dayvane_*.deb
