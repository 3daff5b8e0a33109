// Writes the seeds of the fuzz targets that decode, made by gpg with the tests' keys.
//   fuzz_seeds FOLDER   makes FOLDER/<target>/ for each of those targets
#include <cstdio>
#include <exception>

#include "FuzzSeeds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    try {
        WriteFuzzSeeds(MakeFuzzSeeds(), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
