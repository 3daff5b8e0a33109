// What every hostile mail must survive, through b2host as a program of its own and in-process:
// each command ends, within its memory bound, without a crash, and either writes its result or
// leaves everything as it was.
#pragma once

#include <string>

namespace hostile::test {

// b2host's mail commands on the mail as a file, each in a child process with an empty key ring,
// where no job can succeed: status 1, no --out written, the mail file unchanged, and the child's
// peak resident memory within 10 times the mail plus 256 MiB (plus 1 GiB for AddressSanitizer's
// shadow memory and quarantine): a part costs some 2 KiB, so 100,000 parts take 200 MiB. Without
// the sanitizer the child's address space is limited (prlimit) to that bound plus 256 MiB that
// threads' stacks and the allocator's arenas reserve: an allocation beyond it fails, and the run
// shows it (GLib, under the host's GMime, aborts then). "tree" reads it and ends with status 0.
void expectEveryCommandToEndCleanly(const std::string& mail);

// In one host with Alice's keys: reading the mail finds nothing to do and writes nothing; the mail
// signed as a draft, and that result read again, verifies with a good signature, or, when the mail
// is not reportable, is left as it was.
void expectSignedAndVerifiedInProcess(const std::string& mail, bool reportable);

}  // namespace hostile::test
