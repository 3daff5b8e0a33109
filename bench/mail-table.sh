#!/usr/bin/env bash
# Prints the mail model against GMime as a Markdown table: the round trip (Parse, then ToString)
# and the memory of one mail, at 1, 16 and 64 MiB in 200 and in 3200 parts, and 100 MiB of empty
# lines (also through b2host tree); then the machine it ran on.
#   bench/mail-table.sh [BUILD_DIR] [REPETITIONS]
# Times are the medians of REPETITIONS runs (5 unless given) of mail_bench, both peers in the same
# process; memory is measured by mail_memory, one mail per process. The allocator's settings
# (GLIBC_TUNABLES, e.g. glibc.malloc.hugetlb=1 for transparent huge pages) apply to both alike.
set -euo pipefail

build=${1:-build/plain}
repetitions=${2:-5}
bin=$build/bin
cmake --build "$build" --target mail_bench mail_memory b2host >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sizes=(1 16 64)
parts=(200 3200)
blank_mib=100

# The medians of the round trips (the one run, with one repetition): a CSV line per benchmark,
# "name,iterations,real_time,...".
"$bin/mail_bench" --benchmark_filter='^(GMime)?RoundTrip/MiB:(1|16|64|100)/parts:(200|3200|-1)$' \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | grep -v -E '_(mean|stddev|cv)"' | sed 's/_median"/"/' >"$work/speed.csv"

# milliseconds PEER MIB PARTS: the median round trip of that mail.
milliseconds() {
    local name=RoundTrip
    [ "$1" = gmime ] && name=GMimeRoundTrip
    awk -F, -v n="\"$name/MiB:$2/parts:$3\"" '$1 == n { print $3 }' "$work/speed.csv"
}

# memory PEER FILE: "model peak seconds" of one mail read and written by PEER.
memory() {
    "$bin/mail_memory" "$1" "$2" |
        sed -E 's/.* size=([0-9]+) model=([0-9]+) peak=([0-9]+) .* seconds=([0-9.]+)/\1 \2 \3 \4/' |
        awk '{ printf "%.2f %.2f %s\n", $2 / $1, $3 / $1, $4 }'
}

# row LABEL MIB PARTS FILE: one line of the table.
row() {
    local label=$1 mib=$2 count=$3 file=$4 ours theirs
    ours=$(milliseconds tavik "$mib" "$count")
    theirs=$(milliseconds gmime "$mib" "$count")
    read -r our_model our_peak _ < <(memory tavik "$file")
    read -r their_model their_peak _ < <(memory gmime "$file")
    awk -v l="$label" -v o="$ours" -v t="$theirs" -v m="$mib" -v size="$(stat -c %s "$file")" \
        -v om="$our_model" -v tm="$their_model" -v op="$our_peak" -v tp="$their_peak" 'BEGIN {
        printf "| %s | %.2f ms | %.2f ms | %.1f× | %.2f GiB/s | %.3f ms | %s / %s | %s / %s |\n",
            l, o, t, t / o, size / (o / 1000) / 2^30, o / m, om, tm, op, tp }'
}

echo "| mail | TAVIK round trip | GMime round trip | TAVIK ÷ GMime speed | TAVIK speed | TAVIK per MiB | model ÷ mail size, TAVIK / GMime | peak ÷ mail size, TAVIK / GMime |"
echo "|---|---|---|---|---|---|---|---|"
for count in "${parts[@]}"; do
    for mib in "${sizes[@]}"; do
        file=$work/mail-$mib-$count
        "$bin/mail_memory" generate nested "$mib" "$count" "$file"
        row "$mib MiB, $count parts" "$mib" "$count" "$file"
    done
done
blank=$work/blank
"$bin/mail_memory" generate blank "$blank_mib" "$blank"
row "$blank_mib MiB of empty lines" "$blank_mib" -1 "$blank"

echo
for count in "${parts[@]}"; do
    awk -v small="$(milliseconds tavik 1 "$count")" -v large="$(milliseconds tavik 64 "$count")" -v c="$count" 'BEGIN {
        printf "Per-MiB time at 64 MiB ÷ at 1 MiB, %s parts: %.2f.\n", c, large / 64 / small }'
done
read -r _ peak seconds < <(memory tavik "$blank")
echo "$blank_mib MiB of empty lines in one process (mail_memory): parsed and written in $seconds s, peak memory $peak × the mail's size."
tree=$( { /usr/bin/time -f '%e %M' "$bin/b2host" tree --in "$blank" >/dev/null; } 2>&1 | tail -n 1)
awk -v t="$tree" -v size="$(stat -c %s "$blank")" 'BEGIN {
    split(t, f, " "); printf "b2host tree on it: %s s, peak memory %.2f × the mail'\''s size.\n", f[1], f[2] * 1024 / size }'

echo
echo "Machine: $(lscpu | sed -nE 's/^Model name: +//p'), $(nproc) cores, $(free -g | awk '/^Mem:/ { print $2 }') GiB," \
     "$(uname -sr), glibc $(ldd --version | head -n 1 | sed -E 's/.* //'), GMime $(pkg-config --modversion gmime-3.0)," \
     "GLIBC_TUNABLES=${GLIBC_TUNABLES:-(none)}; medians of $repetitions runs."
