// A key filter: the e-mail addresses whose keys it lets through (a union of e-mail filters).
#pragma once

#include <string>
#include <vector>

#include "CheckedHandle.h"

struct PGPFilter : pgpsdk::CheckedHandle<0x464c5452> {
    std::vector<std::string> emails;    // lower case (ASCII)
};
