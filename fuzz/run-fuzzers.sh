#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on a seed corpus made from the shared
# mail corpus, and fails when a target finds a crash, a leak, a timeout or a broken property.
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
# The mail corpus is TAVIK_CORPUS_DIR from the environment, else the build's TAVIK_CORPUS_DIR.
# SECONDS, when given, is the time of every target; otherwise each runs for its own time below.
# The targets that decode start from armour that the build's fuzz_seeds makes with the tests' keys.
set -euo pipefail

build=${1:?usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
corpus=${TAVIK_CORPUS_DIR:-$(sed -n 's/^TAVIK_CORPUS_DIR:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)}
# target:seconds:longest input. The whole stage stays near three minutes, so that the tests fit a
# machine of two cores; longer runs are for SECONDS. The targets that decode run the SDK layer on
# every input, where small inputs keep each run short.
targets=(mail_fuzzer:25:262144 mail_compare_fuzzer:30:262144 address_fuzzer:15:4096 content_type_fuzzer:15:4096
         inline_fuzzer:20:16384 decode_fuzzer:20:8192 decrypt_mime_fuzzer:25:16384)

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
made=$work/made
if [ ! -x "$build/bin/fuzz_seeds" ] || ! "$build/bin/fuzz_seeds" "$made" >&2; then
    echo "fuzz_seeds made no armour: build the fuzz configuration first" >&2
    exit 2
fi

# One seed per line of the mails that starts as given (a field's name), with the byte in front
# that the target reads first.
field_seeds() {
    local pattern=$1 first=$2 into=$3 n=0 line lines
    lines=$(cat "$seeds"/* 2>/dev/null | tr -d '\r' | grep -aiE "$pattern" | sort -u | sed -n '1,500p' || true)
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        n=$((n + 1))
        { printf "$first"; printf '%s' "$line"; } >"$into/field-$n"
    done <<<"$lines"
}

# The comparing target reads a script of edits after the mail and the script's length as the last
# byte: its seeds are the mails with no edits, and the inputs with edits that its tests replay.
# The address and Content-Type targets read a byte of their own first, then a field's value or
# line; the decode target a byte that picks the call, then the armour. Every target also gets the
# inputs that its regression tests replay.
seed_target() {
    local target=$1 into=$2 mail
    case "$target" in
        mail_compare_fuzzer)
            for mail in "$seeds"/*; do
                [ -f "$mail" ] || continue
                { cat "$mail"; printf '\0'; } >"$into/$(basename "$mail")"
            done
            cp "$here"/../tests/mail/comparison/* "$into"/ ;;
        address_fuzzer) field_seeds '^(from|to|cc|bcc|reply-to):' '\001' "$into" ;;
        content_type_fuzzer) field_seeds '^content-type:' '\002' "$into" ;;
        decode_fuzzer) cp "$made/$target"/* "$into"/ ;;
        inline_fuzzer | decrypt_mime_fuzzer) cp -r "$seeds"/. "$made/$target"/. "$into"/ ;;
        *) cp -r "$seeds"/. "$into"/ ;;
    esac
    if [ -d "$here/../tests/fuzz/$target" ]; then cp "$here/../tests/fuzz/$target"/* "$into"/; fi
}

status=0
for entry in "${targets[@]}"; do
    IFS=: read -r target seconds longest <<<"$entry"
    seconds=${2:-$seconds}
    binary=$build/bin/$target
    if [ ! -x "$binary" ]; then
        echo "fuzz target $binary is missing: build the fuzz configuration first" >&2
        exit 2
    fi
    mkdir -p "$work/$target" "$work/$target-findings"
    seed_target "$target" "$work/$target"
    echo "== fuzzing $target for ${seconds}s"
    if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$longest" \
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
