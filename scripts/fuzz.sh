#!/bin/sh
# Fuzzes the profile reader for a while: scripts/fuzz.sh [SECONDS] (30 by
# default). Builds the fuzz preset, starts from the seeds in fuzz/corpus and
# the inputs found by earlier runs in build/fuzz/corpus, and exits non-zero
# when an input breaks one of the reader's promises; that input is then in
# build/fuzz/findings/.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzz_profile -j "$jobs"

mkdir -p build/fuzz/corpus build/fuzz/findings
log=build/fuzz/fuzz.log
status=0
build/fuzz/fuzz/fuzz_profile -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -dict=fuzz/profile.dict -artifact_prefix=build/fuzz/findings/ \
    build/fuzz/corpus fuzz/corpus >"$log" 2>&1 || status=$?
if [ "$status" != 0 ]; then
    tail -n 40 "$log"
    echo "fuzz: the profile reader failed (exit status $status); the input is in build/fuzz/findings/, the log in $log" >&2
    exit "$status"
fi
grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb))' "$log"
echo "fuzz: no finding in $seconds s; corpus: $(ls build/fuzz/corpus | wc -l) inputs in build/fuzz/corpus"
