#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A child process started for a test: it is killed by its process id when this object goes,
// and by the kernel if the test process itself dies (a parent-death signal), so that no server
// or program outlives the test however the test ends.
class Process {
public:
    struct Options {
        std::vector<std::string> argv;
        // The whole environment of the child, "NAME=value" each.
        std::vector<std::string> env;
        std::string stdoutPath = "/dev/null";
        std::string stderrPath = "/dev/null";
        // A descriptor to leave open in the child (for Xvfb's -displayfd), or -1.
        int keepFd = -1;
    };

    explicit Process(const Options& options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits up to `bound` for the process to end; returns its wait status, if it ended.
    std::optional<int> Wait(std::chrono::milliseconds bound);
    // Ends the process: SIGTERM, then SIGKILL if it does not end within `grace`.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    void Signal(int signal);
    // The state letter of /proc/<pid>/stat (R, S, T, Z, ...), or 0 once it has been reaped.
    char State() const;
    // User plus system CPU time the process has used so far, in clock ticks.
    long CpuTicks() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The environment of this process, less the given names (and anything starting with a name
// that ends in '*').
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names);
