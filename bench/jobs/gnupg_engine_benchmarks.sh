#!/usr/bin/env bash
# Per-job cost of the GnuPG engine: b2host's sign-encrypt and decrypt-mime on a GnuPG home
# (through GPGME, gpg and its agent) against b2host on the same keys exported for librnp, and
# against the gpg CLI doing the same OpenPGP work on the same payload bytes in the same home.
# Payloads of 1 KiB, 1 MiB and 16 MiB of prose text. Prints one table of median wall times
# (hyperfine), the job over GPGME as a multiple of the gpg CLI's time, and its cost above the
# gpg CLI's in milliseconds: at 1 KiB that is the fixed cost of a job. The agent keeps the
# passphrases it was given, as a user's does by default, for b2host and gpg alike. Throw-away
# keys (Ed25519 with Cv25519) in a temporary folder, removed at the end with gpg's agent.
#
#   bench/jobs/gnupg_engine_benchmarks.sh [BUILD_FOLDER]   (default build/plain, built beforehand)
#   RUNS=5 bench/jobs/gnupg_engine_benchmarks.sh           (runs per figure, default 20/10/5 by size)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/plain}
b2host=$build/bin/b2host
draft=$build/bin/bench_draft
for tool in "$b2host" "$draft"; do
    [ -x "$tool" ] || { echo "no $tool: build first (./run.sh build)" >&2; exit 2; }
done
for tool in hyperfine gpg; do
    command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install hyperfine gnupg" >&2; exit 2; }
done

. "$(dirname "${BASH_SOURCE[0]}")/bench_keys.sh"
make_work gnupg-bench

g=(gpg --homedir "$work/gnupg" --batch --yes --quiet --pinentry-mode loopback)

# The commands of one job: b2host over GPGME, b2host over librnp, the gpg CLI.
commands_of() {
    local job=$1 in=$2 mail=$3
    case $job in
    sign-encrypt)
        echo "$b2host --batch --homedir $work/gnupg --passphrase-file $work/alice.pass sign-encrypt --in $mail --out $work/out.eml"
        echo "$b2host --batch --homedir $work/ring --passphrase-file $work/alice.pass sign-encrypt --in $mail --out $work/out.eml"
        echo "${g[*]} --passphrase-file $work/alice.pass -u $alice -r $bob --armor -s -e -o $work/out.asc $in" ;;
    decrypt-verify)
        echo "$b2host --batch --homedir $work/gnupg --passphrase-file $work/bob.pass decrypt-mime --in $mail --out $work/out.eml"
        echo "$b2host --batch --homedir $work/ring --passphrase-file $work/bob.pass decrypt-mime --in $mail --out $work/out.eml"
        echo "${g[*]} --passphrase-file $work/bob.pass -d -o $work/out.txt $in" ;;
    esac
}

runs_for() {
    if [ -n "${RUNS:-}" ]; then echo "$RUNS"; elif [ "$1" = 1KiB ]; then echo 20; elif [ "$1" = 1MiB ]; then echo 10; else echo 5; fi
}

make_keys
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; $(uname -sr)"
echo "b2host $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $(gpg --version | head -1)," \
     "GPGME $(dpkg-query -W -f='${Version}' libgpgme11 2>/dev/null), librnp $(dpkg-query -W -f='${Version}' librnp0 2>/dev/null)"
echo
printf '| %-6s | %-14s | %11s | %11s | %9s | %7s | %11s |\n' size job "b2host-gpg" "b2host-rnp" gpg "/gpg" "above gpg"
printf '|%s|\n' "--------|----------------|-------------|-------------|-----------|---------|-------------"
for size in 1KiB 1MiB 16MiB; do
    case $size in 1KiB) mib=0.0009765625 ;; 1MiB) mib=1 ;; 16MiB) mib=16 ;; esac
    mail=$work/mail-$size.eml payload=$work/mail-$size.payload
    "$draft" text "$mib" "$mail" "$payload"
    # What decrypt-mime reads: the draft signed and encrypted over GPGME; gpg gets its armour.
    "$b2host" --batch --homedir "$work/gnupg" --passphrase-file "$work/alice.pass" sign-encrypt \
        --in "$mail" --out "$work/received-$size.eml"
    armour_of "$work/received-$size.eml" >"$work/received-$size.asc"
    for job in sign-encrypt decrypt-verify; do
        in=$payload job_mail=$mail
        [ "$job" = decrypt-verify ] && in=$work/received-$size.asc job_mail=$work/received-$size.eml
        mapfile -t t < <(commands_of "$job" "$in" "$job_mail" | medians "$(runs_for "$size")" 1)
        awk -v s="$size" -v j="$job" -v h="${t[0]}" -v r="${t[1]}" -v g="${t[2]}" 'BEGIN {
            printf "| %-6s | %-14s | %10.1fms | %10.1fms | %7.1fms | %6.2fx | %9.1fms |\n",
                s, j, h * 1000, r * 1000, g * 1000, h / g, (h - g) * 1000 }'
    done
done
