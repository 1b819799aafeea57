// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// Runs one command on a private desktop of its own, the one the desktop tests and benchmarks use:
//
//   with-desktop [--wm openbox|xfwm4|fluxbox|icewm|mutter|kwin|i3|none|mutter-wayland|kwin-wayland]
//                [--depth BITS] [--dpi N] [--size WxH] [--bus session|accessibility] [--logs DIR]
//                -- COMMAND [ARGUMENT...]
//
// --bus session gives the desktop a session bus, --bus accessibility the accessibility bus too,
// as a desktop starts them (see XSession::Options).
// mutter-wayland and kwin-wayland: the compositor's XWayland, with none of --depth and --dpi.
// The command gets DISPLAY (and XAUTHORITY on XWayland; TROCELO_DESKTOP_DISPLAY, the same as
// DISPLAY, so a script can tell it runs on such a desktop) and this process's output; its exit
// status is this one's (128 + the signal if one ended it). The desktop ends with the command, or
// with this process.
#include "XSession.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>

namespace {

volatile sig_atomic_t stopSignal = 0;
void NoteStop(int signal) { stopSignal = signal; }

int Usage(const std::string& problem)
{
    std::cerr << "with-desktop: " << problem << "\n"
              << "usage: with-desktop [--wm openbox|xfwm4|fluxbox|icewm|mutter|kwin|i3|none|mutter-wayland|kwin-wayland]\n"
              << "                    [--depth BITS] [--dpi N] [--size WxH] [--bus session|accessibility] [--logs DIR]\n"
              << "                    -- COMMAND [ARGUMENT...]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    XSession::Options options;
    std::vector<std::string> command;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--") {
                command.assign(argv + i + 1, argv + argc);
                break;
            }
            if (i + 1 >= argc)
                return Usage(a + " needs a value");
            const std::string value = argv[++i];
            if (a == "--wm") {
                const auto wm = WindowManagerNamed(value);
                if (!wm)
                    return Usage("no window manager called " + value);
                options.windowManager = *wm;
            } else if (a == "--depth") {
                options.depth = std::stoi(value);
            } else if (a == "--dpi") {
                options.dpi = std::stoi(value);
            } else if (a == "--size") {
                const auto x = value.find('x');
                if (x == std::string::npos)
                    return Usage("--size takes WIDTHxHEIGHT");
                options.width = std::stoi(value.substr(0, x));
                options.height = std::stoi(value.substr(x + 1));
            } else if (a == "--bus") {
                if (value != "session" && value != "accessibility")
                    return Usage("--bus takes session or accessibility");
                options.sessionBus = true;
                options.accessibilityBus = value == "accessibility";
            } else if (a == "--logs") {
                options.logDir = value;
            } else {
                return Usage("unknown option " + a);
            }
        }
    } catch (const std::exception&) {
        return Usage("a number was expected");
    }
    if (command.empty())
        return Usage("no command");

    struct sigaction stop {};
    stop.sa_handler = NoteStop;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &stop, nullptr);

    try {
        const XSession desktop(options);
        auto program = desktop.Launch(command, {"TROCELO_DESKTOP_DISPLAY=" + desktop.DisplayName()}, "", "");
        while (program->Running() && !stopSignal) {
            pollfd p{program->ExitFd(), POLLIN, 0};
            poll(&p, p.fd >= 0 ? 1 : 0, 100);
        }
        if (stopSignal) {
            program->Stop();
            return 128 + stopSignal;
        }
        const auto status = program->Wait(std::chrono::milliseconds(0));
        if (!status)
            return 1;
        return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    } catch (const std::exception& e) {
        std::cerr << "with-desktop: " << e.what() << "\n";
        return 1;
    }
}
