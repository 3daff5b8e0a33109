// Reading b2host's command line.
#include "HostOptions.h"

#include <algorithm>
#include <cstdlib>

#include "UsageError.h"

namespace b2host {

namespace {

// Turns the argument list into typed options in two stages. HostOptions::parse reads the leading
// words that begin with "--", then the command name, and keeps the remaining words unread; a
// command such as info passes those on to CommandOptions::parse together with the options it
// accepts. Both stages throw UsageError at the first word they cannot take, which hostMain turns
// into exit status 2. The parsers never consult the usage text, so a new option has to be added
// both here and in the parser.
const char kUsage[] =
    R"(b2host — the headless host that loads the plug-in and runs its commands on mail files

  b2host [global options] COMMAND [command options]

Global options
  --homedir DIR         the key ring folder. It holds OpenPGP key ring files: pubring.gpg and
                        secring.gpg (transferable public and secret keys, as `gpg --export` and
                        `gpg --export-secret-keys` write them), or pubring.kbx with
                        private-keys-v1.d as GnuPG 2 keeps them; optionally ownertrust.txt in
                        the form `gpg --export-ownertrust` writes. Default: $GNUPGHOME, else
                        ~/.gnupg. Secret keys that are there but cannot be read are reported
                        with what to do, never skipped silently.
  --passphrase-file F   every passphrase dialog is answered with the first line of F
  --passphrase-fd N     the same, read once from file descriptor N
  --batch               never prompt: the recipient dialog takes, for each address, the keys whose
                        user ID with it is valid (certified by someone you trust, or your own),
                        and fails when an address has none; the signing dialog takes the first
                        candidate that has a secret key; a passphrase dialog with no passphrase
                        source is cancelled
  --lang en|ja          the user's language: ja selects the Japanese string table and the
                        Japanese ANSI code page (932); default from LANG/LC_ALL, else en
  --log FILE            where the PGP log messages go (default: standard error)
  --engine gnupg|rnp    which OpenPGP engine reads the key ring folder: gnupg is the user's own
                        gpg and gpg-agent (through GPGME), rnp is librnp on pubring.gpg and
                        secring.gpg. Default: gnupg for a GnuPG home (pubring.kbx or
                        private-keys-v1.d in it), else rnp

Commands
  info                  print the plug-in information record: name, vendor, version and
                        description, one per line
  encrypt | sign | sign-encrypt [--inline] [--in FILE] [--out FILE]
                        open a composer on the draft FILE (default standard input), run the
                        composer command ("TAVIK: Encrypt...", "TAVIK: Sign...",
                        "TAVIK: Sign And Encrypt..."), and write the composer's whole message
                        afterwards to --out (default standard output). --inline unticks the
                        "PGP/MIME_RFC2015" checkbox in the dialog.
  decrypt-mime [--in FILE] [--out FILE]
                        make FILE the current mail, run "TAVIK: Decrypt And Verify (PGP/MIME
                        Only)...", write the host's message "TEMP"
  decrypt-inline [--in FILE] [--out FILE]
                        make FILE the current mail, run "TAVIK: Decrypt And Verify (NOT PGP/MIME
                        Only)...", write the text the message view then shows
  keys [list]           list the keys of the key ring folder: key ID, owner trust, own key or not,
                        usable for signing / encryption, and each user ID with its validity
  keys import FILE...   add the armoured or binary keys in FILE (public or secret) to the key
                        ring folder, creating it when it does not exist; an imported secret key
                        is not taken as your own until you say so with keys trust
  keys trust KEYID ultimate|full|marginal|never|unknown
                        set the owner trust of a key (in ownertrust.txt): how far you trust its
                        holder to certify other keys; ultimate marks your own keys
  tree [--in FILE]      print the mail's part tree as the plug-in's mail model reads it: one line
                        per part, indented two blanks per level, "type/subtype" then
                        " boundary=..." when it has one; below a message/rfc822 part the tree of
                        the mail it carries, its first line marked "embedded mail: "
  demo                  a self-contained run: makes throw-away keys for two people in a temporary
                        key ring, composes a mail, signs and encrypts it as PGP/MIME, decrypts and
                        verifies it as the recipient, and shows each step; status 1 names the step
                        that did not work. The key ring is removed on every path (so demo takes
                        no --homedir)

Exit status: 0 when the command wrote its result; 1 when the job ended without a result
(failed, cancelled, or nothing to decrypt or verify) — then nothing is written to --out;
2 for a usage error or an unreadable input, with a one-line message on standard error.
)";

// A null locale, as getenv gives for an unset variable, counts as not Japanese. Only the beginning
// is compared, and case matters: "ja" and "ja_JP.UTF-8" pass, "JA" does not.
bool startsWithJapanese(const char* locale) { return locale != nullptr && std::string_view(locale).starts_with("ja"); }

// LC_ALL overrides LANG, as for every program of the system.
bool japaneseFromEnvironment() {
    const char* all = std::getenv("LC_ALL");
    // An empty LC_ALL is treated as unset and leaves the choice to LANG. A non-empty one settles
    // it alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives false.
    if (all != nullptr && *all != '\0') return startsWithJapanese(all);
    return startsWithJapanese(std::getenv("LANG"));
}

int fdNumber(const std::string& text) {
    // Digits only, so "-1", "+3" and " 3" are refused. The limit of nine characters keeps the
    // largest value at 999999999, which fits a 32-bit int; otherwise std::stoi could throw
    // std::out_of_range, which hostMain would report with status 1 instead of 2.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        text.size() > 9) {
        throw UsageError("--passphrase-fd wants a file descriptor number, not '" + text + "'");
    }
    return std::stoi(text);
}

}  // namespace

const char* HostOptions::usage() { return kUsage; }

HostOptions HostOptions::parse(const std::vector<std::string>& args) {
    HostOptions options;
    // Set before the loop so that a --lang option overwrites what the environment says.
    options.japanese = japaneseFromEnvironment();
    size_t i = 0;
    // Moves i onto the option's value, and the loop's own ++i then steps past it: for {"--lang",
    // "ja", "info"} i goes from 0 to 1 here and to 2 in the loop. The value is not examined, so
    // one that begins with "--" is taken too.
    auto value = [&](const std::string& name) -> std::string {
        if (i + 1 >= args.size()) throw UsageError(name + " wants a value");
        return args[++i];
    };
    // Ends at the first word without "--", which becomes the command. A global option written
    // after the command is therefore not read here but lands in arguments.
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        // A reference to the element, not to the position: it still names the option after value()
        // has moved i.
        const std::string& name = args[i];
        if (name == "--homedir") {
            options.homedir = value(name);
        } else if (name == "--passphrase-file") {
            options.passphraseFile = value(name);
        } else if (name == "--passphrase-fd") {
            options.passphraseFd = fdNumber(value(name));
        } else if (name == "--batch") {
            options.batch = true;
        } else if (name == "--lang") {
            const std::string lang = value(name);
            if (lang != "en" && lang != "ja") throw UsageError("--lang takes en or ja, not '" + lang + "'");
            options.japanese = lang == "ja";
        } else if (name == "--engine") {
            const std::string engine = value(name);
            if (engine != "gnupg" && engine != "rnp") throw UsageError("--engine takes gnupg or rnp, not '" + engine + "'");
            // Left unset when the option is absent, which hostMain maps to the automatic choice.
            options.engine = engine;
        } else if (name == "--log") {
            options.logFile = value(name);
        } else {
            throw UsageError("unknown option " + name);
        }
    }
    // Checked after the loop, so the two are refused together in either order.
    if (options.passphraseFile && options.passphraseFd) {
        throw UsageError("--passphrase-file and --passphrase-fd exclude each other");
    }
    // With no word left the command stays "", and hostMain answers with the usage text and status
    // 2.
    if (i < args.size()) options.command = args[i++];
    // When the words have run out, i equals args.size() and the range is empty.
    options.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return options;
}

// Reads a command's own words from left to right; when an option is repeated, the last value wins.
CommandOptions CommandOptions::parse(const std::vector<std::string>& args, const std::vector<std::string>& allowed) {
    CommandOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Looked up before anything else, so an empty allowed list refuses every word. In "--in
        // a.eml b.eml" the first file is consumed as the value of --in, and b.eml is reported as
        // an unexpected argument.
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            throw UsageError(name.starts_with("--") ? "unknown option " + name : "unexpected argument '" + name + "'");
        }
        if (name == "--inline") {
            options.inlineText = true;
            continue;
        }
        // Whatever is neither --inline nor --in is stored as the output file, so allowed must hold
        // no names beyond the three that the header lists.
        if (i + 1 >= args.size()) throw UsageError(name + " wants a file");
        (name == "--in" ? options.in : options.out) = args[++i];
    }
    return options;
}

}  // namespace b2host
