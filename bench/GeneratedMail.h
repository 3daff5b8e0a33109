// Mails made up for the benchmarks: deterministic, so that every run and every peer reads the
// same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace generated {

// About bytes of base64 in leaves parts (a multiple of 20), three multipart levels deep: a mixed
// top with leaves/20 related parts, each with 4 alternative parts of 5 leaves.
std::string NestedMail(std::size_t bytes, int leaves);
// A short mail with one header field of bytes characters.
std::string LongHeaderMail(std::size_t bytes);
// bytes of empty lines and nothing else, as a hostile mail may be.
std::string BlankLinesMail(std::size_t bytes);

}  // namespace generated
