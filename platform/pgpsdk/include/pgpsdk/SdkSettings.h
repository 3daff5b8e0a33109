// Settings of the SDK layer that its host makes before the plug-in runs: the key ring folder,
// the provider that answers the dialogs, where the layer's lines for the user go, and the ceiling
// for decoded output.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "pgpsdk/DialogProvider.h"

namespace pgpsdk {

// The folder PGPOpenDefaultKeyRings opens. Unset: $GNUPGHOME, else ~/.gnupg.
void setKeyRingFolder(const std::filesystem::path& folder);
std::filesystem::path keyRingFolder();

// Which OpenPGP engine reads a key ring folder. Automatic: GnuPG (through GPGME, gpg and its
// agent) for a GnuPG home, one with pubring.kbx or private-keys-v1.d; librnp for a folder of
// pubring.gpg and secring.gpg. Either may be chosen for every folder by hand.
enum class EngineChoice { Automatic, Gnupg, Rnp };
void setEngineChoice(EngineChoice choice);
EngineChoice engineChoice();
// Whether a folder is a GnuPG home (pubring.kbx or private-keys-v1.d in it).
bool isGnupgHome(const std::filesystem::path& folder);

// Unset: every dialog is cancelled.
void setDialogProvider(std::shared_ptr<DialogProvider> provider);
std::shared_ptr<DialogProvider> dialogProvider();

// Where the layer's lines for the person at the host go: why an encode, a decode, a dialog or
// opening the key rings failed (never a cancel), and what is wrong without stopping the call
// (secret key files that cannot be read, said once each time the key rings are read). Called on
// the thread of the SDK call; the text may hold bytes from keys and messages, so the sink shows
// it with control characters made harmless. Unset: nowhere.
using ReportSink = std::function<void(const std::string& line)>;
void setReportSink(ReportSink sink);
// Hands a line to the sink, if one is set.
void report(const std::string& line);

// No decode gives more output than this, whatever the caller's own limit; 256 MiB unless set.
constexpr std::size_t kDefaultDecodedOutputCeiling = std::size_t{256} << 20;
void setDecodedOutputCeiling(std::size_t bytes);
std::size_t decodedOutputCeiling();

// How many PGPsdkInit calls are not yet matched by PGPsdkCleanup (for the plug-in's load tests).
int sdkInitCount();

// The message of the last SDK call on this thread that failed, for the host to print (empty when
// that call gave none). Kept until the next failing call; never holds a passphrase.
std::string lastErrorMessage();

}  // namespace pgpsdk
