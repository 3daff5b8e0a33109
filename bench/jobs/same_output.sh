#!/usr/bin/env bash
# Whether two builds of b2host write the same mails: every job (sign, encrypt, sign-encrypt,
# decrypt-mime) on a few drafts (prose and a base64 attachment, an 8bit Latin-1 text with LF line
# ends, a multipart draft with an 8bit part), run by both, must give the same bytes once what
# differs from run to run is taken out: each PGP message is replaced by what it decrypts to, each
# signature by a mark, each generated boundary by a fixed one. For a change meant to make a job
# cheaper without touching what it writes.
#
#   bench/jobs/same_output.sh OLD_FOLDER NEW_FOLDER    (build folders, or copies of their bin/ and lib/)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OLD_FOLDER NEW_FOLDER" >&2; exit 2; }
old=$(cd "$1" && pwd) new=$(cd "$2" && pwd)
for folder in "$old" "$new"; do
    [ -x "$folder/bin/b2host" ] || { echo "no $folder/bin/b2host" >&2; exit 2; }
done
draft=$new/bin/bench_draft

. "$(dirname "${BASH_SOURCE[0]}")/bench_keys.sh"
make_work same-output

make_drafts() {
    "$draft" text 1 "$work/text.eml" "$work/text.payload"
    "$draft" attachment 1 "$work/attachment.eml" "$work/attachment.payload"
    printf 'From: Alice <alice@example.org>\nTo: Bob <bob@example.org>\nSubject: latin\nMIME-Version: 1.0\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: 8bit\n\nGr\xfc\xdfe aus K\xf6ln\n\n-- \nAlice\n' \
        >"$work/latin.eml"
    printf 'From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: parts\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary="b1"\r\n\r\npreamble\r\n--b1\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n\xc3\xa9t\xc3\xa9\r\n--b1\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nAAECAwQFBgcICQ==\r\n--b1--\r\nepilogue\r\n' \
        >"$work/parts.eml"
}

# The mail with what differs from run to run taken out.
steady() {
    local mail=$1 out=$2
    awk -v work="$work" '
        /^-----BEGIN PGP MESSAGE-----/ { file = work "/armour.asc"; printf "" > file; inside = 1 }
        inside { print > file }
        /^-----END PGP MESSAGE-----/ {
            close(file); inside = 0
            system("gpg --homedir " work "/gnupg --batch --quiet --yes --pinentry-mode loopback --passphrase-file " \
                   work "/bob.pass -d -o " work "/plain.txt " file " 2>/dev/null; cat " work "/plain.txt; echo; echo \"[message]\"")
            next
        }
        /^-----BEGIN PGP SIGNATURE-----/ { skipping = 1 }
        skipping { if (/^-----END PGP SIGNATURE-----/) { skipping = 0; print "[signature]" } next }
        !inside { print }
    ' "$mail" | sed -E 's/===\[PGP\/MIME_RFC2015\]===[0-9A-F]{8}\.[0-9A-F]{4}===/[boundary]/g' >"$out"
}

run_job() {
    local folder=$1 job=$2 pass=$3 in=$4 out=$5
    LD_LIBRARY_PATH=$folder/lib "$folder/bin/b2host" --batch --homedir "$work/ring" --passphrase-file "$pass" \
        "$job" --in "$in" --out "$out" 2>"$out.err" || echo "exit $?" >>"$out.err"
}

make_keys
make_drafts
failed=0
for name in text attachment latin parts; do
    # decrypt-mime reads what the old build signed and encrypted.
    run_job "$old" sign-encrypt "$work/alice.pass" "$work/$name.eml" "$work/$name.received"
    for job in sign encrypt sign-encrypt decrypt-mime; do
        in=$work/$name.eml pass=$work/alice.pass
        [ "$job" = decrypt-mime ] && in=$work/$name.received pass=$work/bob.pass
        for side in old new; do
            folder=$old
            [ $side = new ] && folder=$new
            run_job "$folder" "$job" "$pass" "$in" "$work/$name.$job.$side"
            steady "$work/$name.$job.$side" "$work/$name.$job.$side.steady"
        done
        if cmp -s "$work/$name.$job.old.steady" "$work/$name.$job.new.steady" &&
            cmp -s "$work/$name.$job.old.err" "$work/$name.$job.new.err"; then
            echo "same: $job $name"
        else
            echo "DIFFERENT: $job $name"
            diff <(cat "$work/$name.$job.old.err" "$work/$name.$job.old.steady") \
                <(cat "$work/$name.$job.new.err" "$work/$name.$job.new.steady") | head -20 || true
            failed=1
        fi
    done
done
exit $failed
