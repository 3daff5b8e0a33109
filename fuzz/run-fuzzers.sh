#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on a seed corpus made from the shared
# mail corpus, and fails when a target finds a crash, a leak, a timeout or a broken property.
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
# The mail corpus is TAVIK_CORPUS_DIR from the environment, else the build's TAVIK_CORPUS_DIR.
# SECONDS, when given, is the time of every target; otherwise each runs for its own time below.
set -euo pipefail

build=${1:?usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
corpus=${TAVIK_CORPUS_DIR:-$(sed -n 's/^TAVIK_CORPUS_DIR:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)}
# target:seconds
targets=(mail_fuzzer:60 mail_compare_fuzzer:90 address_fuzzer:60)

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

# The comparing target reads a script of edits after the mail and the script's length as the last
# byte: its seeds are the mails with no edits, and the inputs with edits that its tests replay.
seed_target() {
    local target=$1 into=$2 mail
    if [ "$target" != mail_compare_fuzzer ]; then
        cp -r "$seeds"/. "$into"
        return
    fi
    for mail in "$seeds"/*; do
        [ -f "$mail" ] || continue
        { cat "$mail"; printf '\0'; } >"$into/$(basename "$mail")"
    done
    cp "$here"/../tests/mail/comparison/* "$into"/
}

status=0
for entry in "${targets[@]}"; do
    target=${entry%%:*}
    seconds=${2:-${entry#*:}}
    binary=$build/bin/$target
    if [ ! -x "$binary" ]; then
        echo "fuzz target $binary is missing: build the fuzz configuration first" >&2
        exit 2
    fi
    mkdir -p "$work/$target" "$work/$target-findings"
    seed_target "$target" "$work/$target"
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
