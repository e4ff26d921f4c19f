#!/usr/bin/env bash
# Brings translations/dayvane_en.ts up to date with the texts of the sources:
# new texts come in, texts no longer used go, and the English of
# translations/english.tsv is written in (texts written in English are their
# own translation). A new Chinese text without a line in english.tsv is named
# here and stays unfinished, and the test suite fails until it has one.
# Run it after adding or changing a text.
#   scripts/update-translations.sh [TS_FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
ts=${1:-translations/dayvane_en.ts}
lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
run_lupdate() {
  "$lupdate" -silent -no-obsolete -locations none -source-language zh_TW -target-language en \
    -I . -extensions cpp,h app backup convert tools platform recordstore -ts "$ts" 2>/dev/null
}
run_lupdate
status=0
python3 translations/fill.py "$ts" || status=$?
run_lupdate # back in lupdate's own layout
exit $status
