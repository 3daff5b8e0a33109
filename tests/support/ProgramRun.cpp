// Running a program with its output caught in temporary files.
#include "ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

// POSIX leaves this declaration to the program. It hands the child the test's own environment.
extern char** environ;

namespace testsupport {

namespace {

// An unnamed temporary file, open for reading and writing; closed with the object.
class CaughtOutput {
public:
    CaughtOutput() {
        std::string pattern = (std::filesystem::temp_directory_path() / "program-run-XXXXXX").string();
        // The file is unlinked right after it is made, so it lasts only as long as a descriptor is
        // open and leaves nothing behind after a crash.
        m_fd = ::mkstemp(pattern.data());
        if (m_fd < 0) throw std::runtime_error("cannot make a temporary file");
        ::unlink(pattern.c_str());
    }
    ~CaughtOutput() { ::close(m_fd); }
    CaughtOutput(const CaughtOutput&) = delete;
    CaughtOutput& operator=(const CaughtOutput&) = delete;

    int fd() const { return m_fd; }
    std::string text() const {
        std::string text;
        char bytes[4096];
        ssize_t got = 0;
        // The child wrote through a duplicate that shares this descriptor's offset, which now
        // stands at the end; pread with its own offset starts at 0 regardless.
        for (off_t at = 0; (got = ::pread(m_fd, bytes, sizeof bytes, at)) > 0; at += got) {
            text.append(bytes, static_cast<size_t>(got));
        }
        return text;
    }

private:
    int m_fd = -1;
};

}  // namespace

ProgramRun ProgramRun::of(const std::vector<std::string>& argv) {
    // The argument array takes pointers to mutable characters, so it points into this copy, which
    // must not change until the spawn. argv[0] has to be a path, as PATH is not searched.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // Files take any amount of output while the parent just waits; a full pipe would block the
    // child.
    const CaughtOutput out, err;
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&files, out.fd(), 1);
    ::posix_spawn_file_actions_adddup2(&files, err.fd(), 2);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, pointers[0], &files, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&files);
    ProgramRun run;
    // A program that could not be started leaves the result at its defaults.
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this child alone; Linux gives its peak memory in KiB.
    if (::wait4(child, &status, 0, &usage) == child) {
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        run.peakKiB = usage.ru_maxrss;
    }
    run.out = out.text();
    run.err = err.text();
    return run;
}

}  // namespace testsupport
