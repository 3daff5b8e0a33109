#!/usr/bin/env bash
# Whole-job figures: b2host's sign-encrypt, sign, encrypt and decrypt-mime on drafts of several
# sizes (prose text, and a base64 attachment of incompressible bytes) against the same OpenPGP
# work on the same payload bytes by bare librnp calls (bare_rnp, with the SDK layer's settings),
# the rnp CLI and the gpg CLI. Prints one table: the median wall time of several runs (hyperfine),
# the job's time over bare librnp's and over gpg's, the job's milliseconds per MiB, and b2host's
# peak memory as a multiple of the mail's size. Throw-away keys (Ed25519 with Cv25519,
# passphrase-protected) in a temporary folder, removed at the end with gpg's agent.
#
#   bench/jobs/job_benchmarks.sh [BUILD_FOLDER]      (default build/plain, built beforehand)
#   SIZES="1 16" RUNS=3 bench/jobs/job_benchmarks.sh  (MiB; runs per figure, default by size)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/plain}
sizes=${SIZES:-1 16 128}
b2host=$build/bin/b2host
bare=$build/bin/bare_rnp
draft=$build/bin/bench_draft
for tool in "$b2host" "$bare" "$draft"; do
    [ -x "$tool" ] || { echo "no $tool: build first (./run.sh build)" >&2; exit 2; }
done
for tool in hyperfine rnp gpg /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install hyperfine rnp gnupg time" >&2; exit 2; }
done

. "$(dirname "${BASH_SOURCE[0]}")/bench_keys.sh"
make_work job-bench

# gpg keeps its own home, the others read the exported key ring; rnp's CLI reads the same two
# files from a home of its own.
make_rnp_home() {
    mkdir -m 700 "$work/rnp-home"
    cp "$work/ring/pubring.gpg" "$work/ring/secring.gpg" "$work/rnp-home/"
}

# The commands of one job, in the table's order: b2host, bare librnp, rnp CLI, gpg CLI.
commands_of() {
    local job=$1 in=$2 mail=$3
    local host=("$b2host" --batch --homedir "$work/ring")
    local rnpcli="rnp --homedir $work/rnp-home --notty --overwrite"
    local gpgcli="gpg --homedir $work/gnupg --batch --yes --quiet --pinentry-mode loopback"
    case $job in
    sign-encrypt)
        echo "${host[*]} --passphrase-file $work/alice.pass sign-encrypt --in $mail --out $work/out.eml"
        echo "$bare sign-encrypt --homedir $work/ring --passphrase-file $work/alice.pass --signer $alice --recipient $bob --in $in --out $work/out.asc"
        echo "$rnpcli --password 'alice pass' -u $alice -r $bob --hash SHA512 --armor --zlib -z 6 -s -e $in --output $work/out.asc"
        echo "$gpgcli --passphrase-file $work/alice.pass -u $alice -r $bob --armor -s -e -o $work/out.asc $in" ;;
    sign)
        echo "${host[*]} --passphrase-file $work/alice.pass sign --in $mail --out $work/out.eml"
        echo "$bare sign --homedir $work/ring --passphrase-file $work/alice.pass --signer $alice --in $in --out $work/out.asc"
        echo "$rnpcli --password 'alice pass' -u $alice --hash SHA512 --armor --detach -s $in --output $work/out.asc"
        echo "$gpgcli --passphrase-file $work/alice.pass -u $alice --digest-algo SHA512 --armor --detach-sign -o $work/out.asc $in" ;;
    encrypt)
        echo "${host[*]} encrypt --in $mail --out $work/out.eml"
        echo "$bare encrypt --homedir $work/ring --passphrase-file $work/alice.pass --recipient $bob --in $in --out $work/out.asc"
        echo "$rnpcli -r $bob --armor --zlib -z 6 -e $in --output $work/out.asc"
        echo "$gpgcli -r $bob --armor -e -o $work/out.asc $in" ;;
    decrypt-mime)
        echo "${host[*]} --passphrase-file $work/bob.pass decrypt-mime --in $mail --out $work/out.eml"
        echo "$bare decrypt --homedir $work/ring --passphrase-file $work/bob.pass --in $in --out $work/out.txt"
        echo "$rnpcli --password 'bob pass' -d $in --output $work/out.txt"
        echo "$gpgcli --passphrase-file $work/bob.pass -d -o $work/out.txt $in" ;;
    esac
}

runs_for() {
    if [ -n "${RUNS:-}" ]; then echo "$RUNS"; elif [ "$1" -le 1 ]; then echo 10; elif [ "$1" -le 16 ]; then echo 5; else echo 3; fi
}

# b2host's peak resident memory in KiB.
peak_kib() {
    /usr/bin/time -f %M sh -c "$1 2>/dev/null" 2>&1 >/dev/null | tail -1
}

# The payload that the PGP/MIME jobs encrypt must be the bytes given to the others.
check_payload() {
    local mail=$1 payload=$2
    "$b2host" --batch --homedir "$work/ring" encrypt --in "$mail" --out "$work/check.eml"
    armour_of "$work/check.eml" >"$work/check.asc"
    gpg --homedir "$work/gnupg" --batch --yes --quiet --pinentry-mode loopback --passphrase-file "$work/bob.pass" \
        -d -o "$work/check.txt" "$work/check.asc" 2>/dev/null
    cmp -s "$work/check.txt" "$payload" || { echo "b2host encrypted other bytes than $payload" >&2; exit 1; }
}

make_keys
make_rnp_home
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
     "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo); $(uname -sr)"
echo "b2host $(git rev-parse --short HEAD 2>/dev/null || echo '?'), librnp $(dpkg-query -W -f='${Version}' librnp0 2>/dev/null)," \
     "$(rnp --version 2>/dev/null | head -1), $(gpg --version | head -1)"
echo
printf '| %-5s | %-10s | %-12s | %9s | %9s | %9s | %9s | %7s | %7s | %8s | %9s |\n' \
    MiB mail job b2host bare-rnp rnp-cli gpg "/bare" "/gpg" "ms/MiB" "peak/mail"
printf '|%s|\n' "-------|------------|--------------|-----------|-----------|-----------|-----------|---------|---------|----------|-----------"
for size in $sizes; do
    for kind in text attachment; do
        mail=$work/$kind-$size.eml payload=$work/$kind-$size.payload
        "$draft" "$kind" "$size" "$mail" "$payload"
        check_payload "$mail" "$payload"
        # The mail decrypt-mime reads: the draft signed and encrypted by b2host; the others get its armour.
        "$b2host" --batch --homedir "$work/ring" --passphrase-file "$work/alice.pass" sign-encrypt \
            --in "$mail" --out "$work/received-$size.eml"
        armour_of "$work/received-$size.eml" >"$work/received-$size.asc"
        for job in sign-encrypt sign encrypt decrypt-mime; do
            in=$payload job_mail=$mail
            [ "$job" = decrypt-mime ] && in=$work/received-$size.asc job_mail=$work/received-$size.eml
            mapfile -t cmds < <(commands_of "$job" "$in" "$job_mail")
            mapfile -t t < <(printf '%s\n' "${cmds[@]}" | medians "$(runs_for "$size")" 0)
            mail_kib=$(( $(stat -c %s "$job_mail") / 1024 ))
            peak=$(peak_kib "${cmds[0]}")
            awk -v s="$size" -v k="$kind" -v j="$job" -v h="${t[0]}" -v b="${t[1]}" -v r="${t[2]}" -v g="${t[3]}" \
                -v p="$peak" -v m="$mail_kib" 'BEGIN {
                    printf "| %5s | %-10s | %-12s | %8.3fs | %8.3fs | %8.3fs | %8.3fs | %6.2fx | %6.2fx | %8.1f | %8.1fx |\n",
                        s, k, j, h, b, r, g, h / b, h / g, h * 1000 / s, p / m }'
        done
    done
done
