// Passphrases given in advance on the command line: the first line of a file (--passphrase-file)
// or of a file descriptor (--passphrase-fd), without its line end.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "pgpsdk/Passphrase.h"

namespace pgpsdk {

// Why a passphrase could not be read; the text names the source and the cause, never the secret.
class PassphraseSourceError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first line of a regular, readable file. Anything else (a directory, a FIFO, a device) is
// refused without being read.
Passphrase readPassphraseFile(const std::filesystem::path& file);

// The first line read from fd; nothing after that line is consumed, and fd stays open.
Passphrase readPassphraseFd(int fd);

}  // namespace pgpsdk
