// Room for the large texts a mail is read from and written into.
#pragma once

#include <cstddef>
#include <string>

// Reserves room for size characters in text, once, so that a large mail is written without
// being copied as it grows. The one place that decides how the room of large texts is made.
void ReserveText(std::string& text, std::size_t size);
