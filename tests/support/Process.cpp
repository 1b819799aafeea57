// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts a child process in a process group of its own and follows it until it is reaped, with
// helpers that build its environment and find its program. The constructor forks and execs; from
// then on Running is where the child is reaped, and Wait, Stop and the destructor all reach it
// through there. The status stored at that moment is the shared state: once it is set, the process
// id is no longer polled or signalled through Signal.
extern char** environ;

Process::Process(const Options& options)
{
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    const std::string path = FindProgram(options.argv.at(0), options.env);
    // These arrays only borrow the characters of the strings in `options`, so the options must
    // stay unchanged until the child has called execve.
    std::vector<char*> argv;
    for (const auto& a : options.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : options.env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // -1: the child keeps this process's descriptor. One file named twice is opened once, so
    // that the two streams do not write over each other.
    auto openOutput = [](const std::string& file) {
        // Close-on-exec keeps these descriptors out of the started program; the copies dup2 makes
        // on 0, 1 and 2 do not carry the flag and so survive.
        return file.empty() ? -1 : open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    };
    const int out = openOutput(options.stdoutPath);
    const int err = options.stderrPath == options.stdoutPath ? out : openOutput(options.stderrPath);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    auto closeAll = [&] {
        // With both streams in one file, err equals out, and the shared descriptor is closed once.
        for (int fd : {out, err == out ? -1 : err, in})
            if (fd >= 0)
                close(fd);
    };
    if ((out < 0 && !options.stdoutPath.empty()) || (err < 0 && !options.stderrPath.empty()) || in < 0) {
        closeAll();
        throw std::runtime_error("cannot open the output files of " + options.argv.at(0));
    }
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        // The death signal covers only a parent that dies after this call. If it died between fork
        // and here, getppid already differs from the id taken before the fork, and the child
        // leaves by itself.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        setpgid(0, 0);
        dup2(in, 0);
        if (out >= 0)
            dup2(out, 1);
        if (err >= 0)
            dup2(err, 2);
        if (options.closeStandardStreams)
            for (int fd = 0; fd <= 2; ++fd)
                close(fd);
        // The flag is cleared after the fork, in the child's own descriptor table, so this
        // process's descriptor keeps its flag.
        if (options.keepFd >= 0) {
            const int flags = fcntl(options.keepFd, F_GETFD);
            fcntl(options.keepFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        // A blocked signal mask survives execve; without this reset the program could start with
        // SIGTERM blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    closeAll();
    if (pid_ < 0)
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    // Also here, so that the group exists before this process signals it.
    setpgid(pid_, pid_);
    exitFd_ = int(syscall(SYS_pidfd_open, pid_, 0));
}

Process::~Process()
{
    Stop();
    if (exitFd_ >= 0)
        close(exitFd_);
}

bool Process::Running()
{
    if (status_)
        return false;
    int status = 0;
    rusage usage{};
    // WNOHANG makes this a poll: 0 means still running, the child's id means it has just been
    // reaped, and an error counts as not running but leaves no status.
    const pid_t r = wait4(pid_, &status, WNOHANG, &usage);
    if (r == pid_) {
        status_ = status;
        peakRssKib_ = usage.ru_maxrss;
        // What it started in its group goes with it.
        kill(-pid_, SIGKILL);
        return false;
    }
    return r == 0;
}

std::optional<int> Process::Wait(std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void Process::Signal(int signal)
{
    // After reaping, the kernel may give the id to an unrelated process, hence the check.
    if (!status_ && pid_ > 0)
        kill(pid_, signal);
}

void Process::Stop(std::chrono::milliseconds grace)
{
    if (pid_ <= 0 || !Running())
        return;
    // A stopped process would leave SIGTERM pending, so the group is continued first.
    kill(-pid_, SIGCONT);
    kill(-pid_, SIGTERM);
    if (Wait(grace))
        return;
    kill(-pid_, SIGKILL);
    Wait(std::chrono::milliseconds(5000));
}

namespace {
// The fields of /proc/<pid>/stat after the command name (which may hold blanks).
std::vector<std::string> StatFields(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The last ')' is sought because the name may contain one too: in "42 (a) b) S 1" the fields
    // start at S.
    const auto close = line.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(close + 1));
    for (std::string f; rest >> f;)
        fields.push_back(f);
    return fields;
}
} // namespace

char Process::State() const
{
    if (status_)
        return 0;
    const auto f = StatFields(pid_);
    return f.empty() ? 0 : f[0][0];
}

long Process::CpuTicks() const
{
    const auto f = StatFields(pid_);
    // state is field 3 of the file, utime 14 and stime 15.
    if (f.size() < 13)
        return -1;
    // Index 0 holds field 3, so field n is at n - 3: 14 at 11, 15 at 12.
    return std::stol(f[11]) + std::stol(f[12]);
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& n : names) {
            // "QT_*" drops QT_QPA_PLATFORM, whereas a plain "DISPLAY" leaves WAYLAND_DISPLAY in.
            if (!n.empty() && n.back() == '*')
                drop = drop || name.rfind(n.substr(0, n.size() - 1), 0) == 0;
            else
                drop = drop || name == n;
        }
        if (!drop)
            env.push_back(entry);
    }
    return env;
}

std::string FindProgram(const std::string& program, const std::vector<std::string>& env)
{
    if (program.find('/') != std::string::npos)
        return program;
    std::string path;
    // If PATH occurs more than once, the last entry wins.
    for (const auto& e : env)
        if (e.rfind("PATH=", 0) == 0)
            path = e.substr(5);
    if (path.empty())
        if (const char* own = getenv("PATH"))
            path = own;
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return program;
}
