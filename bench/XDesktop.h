#pragma once

#include <string>
#include <sys/types.h>

// The processes the benchmark has started and not yet ended, so a benchmark stopped by a signal
// takes them with it.
namespace ChildProcesses {
void Add(pid_t pid);
void Remove(pid_t pid);
// Installs handlers for SIGTERM, SIGINT and SIGHUP that end every registered process, then exit.
void EndAllOnSignal();
}

// A private desktop for one benchmark run: an Xvfb server on a display number of its own
// (picked by the server through -displayfd) with openbox managing its windows. Both are ended
// by their process ids when the desktop goes.
class XDesktop {
public:
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return display_; }

    static constexpr int ScreenWidth = 1280;
    static constexpr int ScreenHeight = 1024;

private:
    void StartServer();
    void StartWindowManager();
    void Stop();

    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string display_;
};
