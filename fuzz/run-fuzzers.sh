#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on a seed corpus made from the shared
# mail corpus, and fails when a target finds a crash, a leak, a timeout or a broken round trip.
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
# The mail corpus is TAVIK_CORPUS_DIR from the environment, else the build's TAVIK_CORPUS_DIR.
set -euo pipefail

build=${1:?usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
corpus=${TAVIK_CORPUS_DIR:-$(sed -n 's/^TAVIK_CORPUS_DIR:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)}
targets=(mail_fuzzer address_fuzzer)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seeds=$work/seeds
mkdir -p "$seeds"
if [ -d "$corpus" ]; then
    find "$corpus" -path '*/keys' -prune -o -type f ! -name MANIFEST.md ! -name expected.tsv -print0 |
        while IFS= read -r -d '' mail; do
            cp "$mail" "$seeds/$(printf '%s' "${mail#"$corpus"/}" | tr '/' '_')"
        done
else
    echo "no seed corpus at ${corpus:-?} (TAVIK_CORPUS_DIR names its folder); fuzzing from nothing" >&2
fi

status=0
for target in "${targets[@]}"; do
    binary=$build/bin/$target
    if [ ! -x "$binary" ]; then
        echo "fuzz target $binary is missing: build the fuzz configuration first" >&2
        exit 2
    fi
    mkdir -p "$work/$target" "$work/$target-findings"
    cp "$seeds"/. "$work/$target" -r
    echo "== fuzzing $target for ${seconds}s"
    if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
            -print_final_stats=1 -artifact_prefix="$work/$target-findings/" \
            "$work/$target" 2>"$work/$target.log"; then
        tail -n 60 "$work/$target.log" >&2
        mkdir -p "$build/fuzz-findings"
        cp "$work/$target-findings"/* "$build/fuzz-findings/" 2>/dev/null || true
        echo "$target found a fault; inputs kept in $build/fuzz-findings" >&2
        status=1
    else
        grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" >&2 || true
    fi
done
exit $status
