// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A child process started for a test or a benchmark: it is ended by its process id when this
// object goes, and by the kernel if the process that started it dies (a parent-death signal), so
// that no server or program outlives its test however the test ends. The child leads a process
// group of its own, and ending it ends that group: whatever it started (a session bus, say) goes
// with it.
class Process {
public:
    struct Options {
        // A program named without a '/' is looked up on the PATH of `env`.
        std::vector<std::string> argv;
        // The whole environment of the child, "NAME=value" each.
        std::vector<std::string> env;
        // Where its output goes; both may name the same file. Empty: this process's own.
        std::string stdoutPath = "/dev/null";
        std::string stderrPath = "/dev/null";
        // A descriptor to leave open in the child (for Xvfb's -displayfd), or -1.
        int keepFd = -1;
        // Starts the child with its standard input, output and error closed, as some launchers
        // do (the output paths are then not used).
        bool closeStandardStreams = false;
    };

    explicit Process(const Options& options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits up to `bound` for the process to end; returns its wait status, if it ended.
    std::optional<int> Wait(std::chrono::milliseconds bound);
    // Ends the process and its group: SIGTERM, then SIGKILL if it does not end within `grace`.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    void Signal(int signal);
    // The state letter of /proc/<pid>/stat (R, S, T, Z, ...), or 0 once it has been reaped.
    char State() const;
    // User plus system CPU time the process has used so far, in clock ticks.
    long CpuTicks() const;
    // A descriptor that becomes readable when the process ends (a pidfd), or -1.
    int ExitFd() const { return exitFd_; }
    // The most memory the process held at once, in KiB, once it has ended; -1 before.
    long PeakRssKib() const { return peakRssKib_; }

private:
    pid_t pid_ = -1;
    int exitFd_ = -1;
    long peakRssKib_ = -1;
    std::optional<int> status_;
};

// The environment of this process, less the given names (and anything starting with a name
// that ends in '*').
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names);

// The full path of `program` on the PATH of `env` (or of this process), or `program` itself if it
// names a path or is not found.
std::string FindProgram(const std::string& program, const std::vector<std::string>& env = {});
