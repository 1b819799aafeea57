/*
 * Brings up a private X desktop, Xvfb with openbox on it, and takes it down again. The constructor
 * starts the server first, since its display number is what the window manager and the readiness
 * check connect to; each start returns only once its program has shown that it is up. Both pids
 * also go into a process-wide table, from which a signal handler kills the children if this
 * process is told to end before Stop has run.
 */
#include "XDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// A slot holding 0 is free. The handler reads the table in the middle of other code, hence
// volatile sig_atomic_t and a fixed array instead of a container.
constexpr int MaxChildren = 8;
volatile sig_atomic_t children[MaxChildren] = {};

// Uses only kill and _exit, which are allowed in a signal handler. The exit code follows the
// shell's custom: SIGTERM, 15, gives 143.
void EndChildrenAndExit(int signal)
{
    for (int i = 0; i < MaxChildren; ++i)
        if (children[i] > 0)
            kill(static_cast<pid_t>(children[i]), SIGKILL);
    _exit(128 + signal);
}
}

void ChildProcesses::Add(pid_t pid)
{
    for (int i = 0; i < MaxChildren; ++i)
        if (children[i] == 0) {
            children[i] = pid;
            return;
        }
}

void ChildProcesses::Remove(pid_t pid)
{
    for (int i = 0; i < MaxChildren; ++i)
        if (children[i] == pid)
            children[i] = 0;
}

void ChildProcesses::EndAllOnSignal()
{
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        std::signal(s, EndChildrenAndExit);
}

namespace {

using Clock = std::chrono::steady_clock;

// Asks with SIGTERM, polls every 10 ms for up to 5 s, then kills and reaps. Setting the caller's
// pid to -1 makes a second call do nothing.
void EndProcess(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Only after the reap, so the handler can still reach the child during the wait.
    ChildProcesses::Remove(pid);
    pid = -1;
}

// The child's output goes nowhere: a desktop that fails shows it by not coming up.
void QuietChild()
{
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

} // namespace

// A constructor that throws gets no destructor call, so whatever was already started is stopped
// here.
XDesktop::XDesktop()
{
    try {
        StartServer();
        StartWindowManager();
    } catch (...) {
        Stop();
        throw;
    }
}

XDesktop::~XDesktop() { Stop(); }

void XDesktop::Stop()
{
    // The window manager is a client of the server, so it goes first.
    EndProcess(windowManager_);
    EndProcess(server_);
}

void XDesktop::StartServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("cannot make a pipe for Xvfb");
    server_ = fork();
    if (server_ < 0)
        throw std::runtime_error("cannot start Xvfb");
    if (server_ == 0) {
        close(fds[0]);
        QuietChild();
        // The pipe's write end stays open across exec, so its number can be handed to Xvfb as an
        // argument.
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    ChildProcesses::Add(server_);
    // With the parent's copy closed, a server that dies early gives end of file on the read,
    // instead of a wait for the full 20 s.
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // The number may come in pieces, so reading goes on to the newline. The time left is worked
    // out anew each round, which keeps the whole wait within 20 s.
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not report a display");
    // "99\n" becomes "99", and the display ":99".
    number.resize(number.find('\n'));
    display_ = ":" + number;
}

void XDesktop::StartWindowManager()
{
    windowManager_ = fork();
    if (windowManager_ < 0)
        throw std::runtime_error("cannot start openbox");
    if (windowManager_ == 0) {
        QuietChild();
        setenv("DISPLAY", display_.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    ChildProcesses::Add(windowManager_);
    // A window manager announces itself with the supporting-check window on the root.
    ::Display* dpy = XOpenDisplay(display_.c_str());
    if (!dpy)
        throw std::runtime_error("cannot connect to " + display_);
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    bool running = false;
    while (!running && Clock::now() < deadline) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A missing property also returns Success, with count 0; only count 1 shows that the
        // window manager has set it.
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success && count == 1)
            running = true;
        if (data)
            XFree(data);
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Closed before the check, so the connection is released on failure too.
    XCloseDisplay(dpy);
    if (!running)
        throw std::runtime_error("openbox did not come up on " + display_);
}
