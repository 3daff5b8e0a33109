// Room for the large texts a mail is read from and written into.
#pragma once

#include <cstddef>
#include <string>

// Reserves room for size characters in text. Room of several megabytes (up to 128 MiB) is asked
// of the system in huge pages where it gives them, so that writing a large mail takes a few page
// faults instead of one every 4 KiB, which cost more than the copying itself.
void ReserveText(std::string& text, std::size_t size);
