/*
 * Runs a child program with its output sent to files, and follows it until it ends. The
 * constructor forks and executes; from then on Running is where the child is reaped and its status
 * kept, and Wait and Stop are built on it. Once a status is kept, no signal is sent, since the
 * system may give the process id to another program. State and CpuTicks read /proc and reap
 * nothing.
 */
#include "Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

Process::Process(const Options& options)
{
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    // The pointers lead into the caller's strings, so nothing here may outlive the options; execve
    // needs both lists to end in a null pointer.
    for (const auto& a : options.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : options.env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Close-on-exec keeps these descriptors out of the new program; the copies dup2 makes below do
    // not carry the flag.
    const int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || err < 0 || in < 0)
        throw std::runtime_error("cannot open the output files of " + options.argv.at(0));
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        // The death signal covers only a parent that dies after this call; comparing the parent's
        // id catches one that died before it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        // In a group of its own, the child does not get signals sent to the test's group, such as
        // Ctrl+C in a terminal.
        setpgid(0, 0);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (options.keepFd >= 0) {
            const int flags = fcntl(options.keepFd, F_GETFD);
            fcntl(options.keepFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        // The signal mask survives execve; a blocked SIGTERM would leave Stop waiting out its
        // grace.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed. The constructor does not report that: it shows as a child
        // that exited with 127.
        _exit(127);
    }
    close(out);
    close(err);
    close(in);
    if (pid_ < 0)
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
}

Process::~Process() { Stop(); }

bool Process::Running()
{
    if (status_)
        return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        status_ = status;
        return false;
    }
    return r == 0;
}

// Returns the raw wait status, not the exit code: an exit with 3 reads as 768 until WEXITSTATUS is
// applied. Even a bound of zero checks once.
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
    if (!status_ && pid_ > 0)
        kill(pid_, signal);
}

void Process::Stop(std::chrono::milliseconds grace)
{
    if (pid_ <= 0 || !Running())
        return;
    // A stopped process would not act on SIGTERM until it is continued.
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    if (Wait(grace))
        return;
    kill(pid_, SIGKILL);
    Wait(std::chrono::milliseconds(5000));
}

namespace {
// The fields of /proc/<pid>/stat after the command name (which may hold blanks).
std::vector<std::string> StatFields(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The name itself may hold a parenthesis, so the last one ends it.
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

// 0 once the child has been reaped or when its stat cannot be read; one that ended but is not yet
// reaped shows as Z.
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
    // The list starts at field 3, so field 14 is at index 11.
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
            // A trailing star matches by prefix: "QT_*" drops QT_SCALE_FACTOR, while "QT_" drops
            // only a variable of exactly that name.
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
