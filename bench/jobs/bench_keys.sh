# Sourced by the job benchmarks for their throw-away keys, the folder they live in, and the timing
# and mail helpers both use.
#
# make_work PREFIX makes the temporary folder $work (named PREFIX-XXXXXX) and has it removed, with
# the agent of its GnuPG home, when the script ends: done, failed or interrupted.
#
# make_keys makes throw-away keys for Alice (signs) and Bob (receives), with passphrases, in a GnuPG
# home $work/gnupg, exports them into the key ring folder $work/ring, writes each passphrase to
# $work/NAME.pass, and sets alice and bob to their fingerprints.
#
# medians RUNS WARMUP prints the medians, in seconds, of the commands on standard input, one a line,
# each run RUNS times by hyperfine after WARMUP runs not counted.
#
# armour_of MAIL prints the armoured OpenPGP message in MAIL.

remove_work() {
    gpgconf --homedir "$work/gnupg" --kill gpg-agent 2>/dev/null || true
    rm -rf "$work"
}

make_work() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
    trap remove_work EXIT
}

make_keys() {
    local g=(gpg --homedir "$work/gnupg" --batch --yes --quiet --pinentry-mode loopback)
    mkdir -m 700 "$work/gnupg" "$work/ring"
    printf 'alice pass\n' >"$work/alice.pass"
    printf 'bob pass\n' >"$work/bob.pass"
    "${g[@]}" --passphrase 'alice pass' --quick-gen-key 'Alice <alice@example.org>' future-default default never
    "${g[@]}" --passphrase 'bob pass' --quick-gen-key 'Bob <bob@example.org>' future-default default never
    alice=$("${g[@]}" --with-colons --list-keys alice@example.org | awk -F: '/^fpr/ {print $10; exit}')
    bob=$("${g[@]}" --with-colons --list-keys bob@example.org | awk -F: '/^fpr/ {print $10; exit}')
    "${g[@]}" --export >"$work/ring/pubring.gpg"
    "${g[@]}" --passphrase 'alice pass' --export-secret-keys "$alice" >"$work/ring/secring.gpg"
    "${g[@]}" --passphrase 'bob pass' --export-secret-keys "$bob" >>"$work/ring/secring.gpg"
    "${g[@]}" --export-ownertrust >"$work/ring/ownertrust.txt"
}

medians() {
    local runs=$1 warmup=$2 json=$work/times.json
    mapfile -t cmds
    hyperfine --style none --warmup "$warmup" --runs "$runs" --export-json "$json" "${cmds[@]}" >/dev/null 2>&1 ||
        { echo "a command failed; run it by hand: ${cmds[*]}" >&2; exit 1; }
    awk -F': ' '/"median"/ {sub(/,$/, "", $2); print $2}' "$json"
}

armour_of() {
    sed -n '/^-----BEGIN PGP MESSAGE-----/,/^-----END PGP MESSAGE-----/p' "$1"
}
