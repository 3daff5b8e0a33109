// The inputs a fuzz target once found and its regression tests replay: the files of
// tests/fuzz/<target>/, which run-fuzzers.sh also gives the target as seeds.
#pragma once

#include <string>
#include <vector>

struct Finding {
    std::string file;
    std::string input;
};

// Sorted by file name; none when the target has found nothing yet.
std::vector<Finding> FindingsOf(const std::string& target);
