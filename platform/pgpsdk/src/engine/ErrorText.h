// Pieces of the one-line errors that both engines give: a size limit and the key IDs a message is
// encrypted to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pgpsdk::engine {

// "16 MiB" for a whole number of MiB, else "1000 bytes".
std::string sizeText(std::size_t bytes);
// "0xA, 0xB" for the key IDs A and B.
std::string keyIdList(const std::vector<std::string>& keyIds);

}  // namespace pgpsdk::engine
