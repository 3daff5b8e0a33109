// A program run to its end by a test, with no input: its exit status, what it printed on its
// standard output and standard error (the real file descriptors, so that whatever a library in it
// prints is seen too), and what it cost in memory.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
    int status = -1;  // -1 when it could not be started or did not exit by itself
    std::string out;
    std::string err;
    int signal = 0;        // the signal that ended it, 0 when it exited
    long peakKiB = 0;      // its peak resident memory

    // argv[0] is the program's path.
    static ProgramRun of(const std::vector<std::string>& argv);
};

}  // namespace testsupport
