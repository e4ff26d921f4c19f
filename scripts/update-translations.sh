#!/usr/bin/env bash
# Brings the translation files up to date with the texts of the sources: new
# texts come in, texts no longer used go, and the table of each language is
# written in (translations/fill.py):
#   translations/dayvane_en.ts     the English of translations/english.tsv;
#                                  texts written in English are their own
#   translations/dayvane_zh_TW.ts  the Chinese of translations/chinese.tsv for
#                                  texts written in English; the rest are
#                                  their own
# A new Chinese text without a line in english.tsv is named here and stays
# unfinished, and the test suite fails until it has one.
# Run it after adding or changing a text.
#   scripts/update-translations.sh [TS_FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- translations/dayvane_en.ts translations/dayvane_zh_TW.ts
lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
status=0
for ts in "$@"; do
  target=${ts##*/dayvane_}
  target=${target%.ts}
  run_lupdate() {
    "$lupdate" -silent -no-obsolete -locations none -source-language zh_TW -target-language "$target" \
      -I . -extensions cpp,h app core password backup convert tools platform recordstore sync transfer -ts "$ts" 2>/dev/null
  }
  run_lupdate
  python3 translations/fill.py "$ts" || status=$?
  run_lupdate # back in lupdate's own layout
done
exit $status
