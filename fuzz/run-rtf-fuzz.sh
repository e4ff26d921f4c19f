#!/usr/bin/env bash
# The RTF reader's fuzz run; see run-fuzz.sh.
#
#   fuzz/run-rtf-fuzz.sh [SECONDS] [extra libFuzzer arguments...]
exec "$(dirname "$0")/run-fuzz.sh" rtf "$@"
