// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// Start-up on a real X server: trocelo against a bare Qt program, run alternately on the private
// desktop the desktop tests run on (Xvfb with openbox unless told), and against the same bare
// program maximized. The desktop is a user's: a session bus and the accessibility bus, as a
// desktop starts them. For each run: exec to the first paint of the first window as the X server
// sees it, (trocelo) the splash's unmap to the story window's first paint, peak resident memory,
// and the CPU time used while the last window idles. Writes every sample as JSON.
//
//   bench_startup --trocelo PATH --baseline PATH [--runs 11] [--warmup 1] [--idle-ms 5000]
//                 [--rest-ms 1000] [--out FILE] [--logs DIR] [--wm openbox|xfwm4|fluxbox|icewm|none]
//                 [--fontconfig FILE] [--faces N] [--start-up-only]
//
// --rest-ms is how long the desktop rests before each program starts, the one before it ended.
// --fontconfig names the fontconfig file the programs read (FONTCONFIG_FILE), so that one run
// can see the machine with fewer fonts than it has, and --faces says how many faces the programs
// then see, for the table; --start-up-only runs trocelo and the bare
// splash-size window alone and does not idle them, for a second start-up row.
#include "PaintWatcher.h"
#include "XSession.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Options {
    std::string trocelo;
    std::string baseline;
    int runs = 11;
    int warmup = 1;
    int idleMs = 5000;
    int restMs = 1000;
    std::string out;
    std::string logs = "/tmp";
    WindowManager windowManager = DefaultWindowManager();
    std::string fontconfig;
    int faces = -1; // the font faces the programs see (fc-list), for the table
    bool startUpOnly = false;
};

struct Program {
    std::string name;
    std::string path;
    // Trocelo shows its splash, then the story window; a baseline shows one window.
    bool twoWindows = false;
    std::vector<std::string> args = {};
};

struct Sample {
    double firstPaintMs = -1;
    double splashShownMs = -1; // first paint of the splash -> its unmap: the busy wait and CreateForm
    double storyPaintMs = -1;  // splash unmapped -> story window's first paint
    long peakRssKib = -1;
    double idleCpuMs = -1;
    int idlePaints = 0;
    int exitCode = -1;
    std::string failure;
};

double Ms(double seconds) { return seconds * 1000.0; }

double CpuSeconds(pid_t pid)
{
    clockid_t clock;
    timespec ts{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return -1;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Sample RunOnce(PaintWatcher& watcher, const XSession& desktop, const Program& program, const Options& options,
               const std::string& logPath)
{
    Sample sample;
    const int idleMs = options.idleMs;
    std::vector<std::string> argv{program.path};
    argv.insert(argv.end(), program.args.begin(), program.args.end());
    std::vector<std::string> env;
    if (!options.fontconfig.empty())
        env.push_back("FONTCONFIG_FILE=" + options.fontconfig);
    const double exec = PaintWatcher::Now();
    const auto process = desktop.Launch(argv, env, logPath, logPath);
    const pid_t pid = process->Pid();
    watcher.Follow(pid);
    const int exited = process->ExitFd();

    auto mapped = [&] { return watcher.Mapped(); };
    const bool firstPainted = watcher.PumpUntil(exec + 60, [&] {
        const auto m = mapped();
        return !m.empty() && m[0]->firstPaintAt >= 0;
    }, exited);
    if (!firstPainted) {
        sample.failure = "no window painted";
    } else {
        const auto* first = mapped()[0];
        sample.firstPaintMs = Ms(first->firstPaintAt - exec);
        if (program.twoWindows) {
            // The busy wait is part of the program and takes seconds: allow for it.
            const bool storyPainted = watcher.PumpUntil(PaintWatcher::Now() + 180, [&] {
                const auto m = mapped();
                return m.size() >= 2 && m[0]->unmappedAt >= 0 && m[1]->firstPaintAt >= 0;
            }, exited);
            if (storyPainted) {
                const auto m = mapped();
                sample.splashShownMs = Ms(m[0]->unmappedAt - m[0]->firstPaintAt);
                sample.storyPaintMs = Ms(m[1]->firstPaintAt - m[0]->unmappedAt);
            } else {
                sample.failure = "no story window painted after the splash";
            }
        }
    }

    if (sample.failure.empty()) {
        // Idle from when the window has settled (mapped, maximized, painted): nothing has
        // happened to it for 300 ms. The watcher wakes for X events only, so it is woken again
        // each time the 300 ms would be up; a quiet window would otherwise be waited for to the
        // end of the 5 s.
        const auto quiet = [&] { return PaintWatcher::Now() - watcher.LastActivity() >= 0.3; };
        const double settleBy = PaintWatcher::Now() + 5;
        while (!quiet() && PaintWatcher::Now() < settleBy && process->Running())
            watcher.PumpUntil(std::min(settleBy, watcher.LastActivity() + 0.3), quiet, exited);
        auto paints = [&] {
            int n = 0;
            for (const auto* w : mapped())
                n += w->paints;
            return n;
        };
        const int paintsBefore = paints();
        const double cpuBefore = CpuSeconds(pid);
        watcher.PumpUntil(PaintWatcher::Now() + idleMs / 1000.0, [] { return false; }, exited);
        const double cpuAfter = CpuSeconds(pid);
        if (cpuBefore >= 0 && cpuAfter >= 0)
            sample.idleCpuMs = Ms(cpuAfter - cpuBefore);
        else
            sample.failure = "the program ended while idle";
        sample.idlePaints = paints() - paintsBefore;
        const auto m = mapped();
        if (!m.empty())
            watcher.Close(*m.back());
    }

    // A closed main window ends the program; one that does not end is ended.
    auto status = process->Wait(std::chrono::seconds(10));
    if (!status) {
        process->Signal(SIGKILL);
        status = process->Wait(std::chrono::seconds(10));
        if (sample.failure.empty())
            sample.failure = "did not end when its window was closed";
    }
    sample.peakRssKib = process->PeakRssKib();
    if (status)
        sample.exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    return sample;
}

void WriteArray(std::ostream& out, const char* name, const std::vector<Sample>& samples, double Sample::*field)
{
    out << "      \"" << name << "\": [";
    for (size_t i = 0; i < samples.size(); ++i)
        out << (i ? ", " : "") << samples[i].*field;
    out << "]";
}

void WriteJson(std::ostream& out, const Options& options, const std::vector<Program>& programs,
               const std::vector<std::vector<Sample>>& results)
{
    out.setf(std::ios::fixed);
    out.precision(3);
    out << "{\n  \"runs\": " << options.runs << ",\n  \"idle_ms\": " << options.idleMs << ",\n  \"window_manager\": \""
        << NameOf(options.windowManager) << "\",\n  \"fontconfig\": \""
        << options.fontconfig << "\",\n  \"faces\": " << options.faces << ",\n  \"programs\": {\n";
    for (size_t p = 0; p < programs.size(); ++p) {
        const auto& s = results[p];
        out << "    \"" << programs[p].name << "\": {\n";
        WriteArray(out, "exec_to_first_paint_ms", s, &Sample::firstPaintMs);
        out << ",\n";
        WriteArray(out, "splash_shown_ms", s, &Sample::splashShownMs);
        out << ",\n";
        WriteArray(out, "unmap_to_story_paint_ms", s, &Sample::storyPaintMs);
        out << ",\n";
        WriteArray(out, "idle_cpu_ms", s, &Sample::idleCpuMs);
        out << ",\n      \"peak_rss_kib\": [";
        for (size_t i = 0; i < s.size(); ++i)
            out << (i ? ", " : "") << s[i].peakRssKib;
        out << "],\n      \"idle_paints\": [";
        for (size_t i = 0; i < s.size(); ++i)
            out << (i ? ", " : "") << s[i].idlePaints;
        out << "]\n    }" << (p + 1 < programs.size() ? "," : "") << "\n";
    }
    out << "  }\n}\n";
}

Options Parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--trocelo") o.trocelo = value();
        else if (a == "--baseline") o.baseline = value();
        else if (a == "--runs") o.runs = std::stoi(value());
        else if (a == "--warmup") o.warmup = std::stoi(value());
        else if (a == "--idle-ms") o.idleMs = std::stoi(value());
        else if (a == "--rest-ms") o.restMs = std::stoi(value());
        else if (a == "--out") o.out = value();
        else if (a == "--logs") o.logs = value();
        else if (a == "--fontconfig") o.fontconfig = value();
        else if (a == "--faces") o.faces = std::stoi(value());
        else if (a == "--start-up-only") o.startUpOnly = true;
        else if (a == "--wm") {
            const std::string name = value();
            const auto wm = WindowManagerNamed(name);
            if (!wm)
                throw std::runtime_error("no window manager called " + name);
            o.windowManager = *wm;
        }
        else throw std::runtime_error("unknown option " + a);
    }
    if (o.trocelo.empty() || o.baseline.empty())
        throw std::runtime_error("usage: bench_startup --trocelo PATH --baseline PATH [--runs N] [--warmup N] "
                                 "[--idle-ms MS] [--rest-ms MS] [--out FILE] [--logs DIR] [--wm NAME] [--fontconfig FILE] [--faces N] [--start-up-only]");
    if (o.runs < 1 || o.warmup < 0 || o.idleMs < 0 || o.restMs < 0)
        throw std::runtime_error("--runs must be at least 1, --warmup, --idle-ms and --rest-ms not negative");
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const Options options = Parse(argc, argv);
        // The bare program twice: as the splash (start-up) and maximized as the story window (memory).
        std::vector<Program> programs{{"bare", options.baseline, false}, {"trocelo", options.trocelo, true}};
        if (!options.startUpOnly)
            programs.push_back({"bare-maximized", options.baseline, false, {"--maximized"}});
        std::vector<std::vector<Sample>> results(programs.size());

        // The desktop and the programs on it end with this process, however it ends (Process).
        XSession::Options desktopOptions;
        desktopOptions.windowManager = options.windowManager;
        desktopOptions.logDir = options.logs;
        desktopOptions.sessionBus = true;
        desktopOptions.accessibilityBus = true;
        const XSession desktop(desktopOptions);
        PaintWatcher watcher(desktop.DisplayName());
        std::cerr << "start-up: desktop on " << desktop.DisplayName() << " with " << NameOf(options.windowManager)
                  << ", a session bus and the accessibility bus, "
                  << (options.fontconfig.empty() ? std::string("this machine's fonts") : "the fonts of " + options.fontconfig)
                  << ", " << options.warmup << " warm-up and "
                  << options.runs << " measured runs of each program, alternately\n";
        bool failed = false;
        for (int round = 0; round < options.warmup + options.runs; ++round) {
            for (size_t p = 0; p < programs.size(); ++p) {
                const std::string log = options.logs + "/startup-" + programs[p].name + ".log";
                // Each program starts on a desktop at rest, as a user starts it: the one before
                // has ended, and the desktop has had time to take its windows down.
                watcher.PumpUntil(PaintWatcher::Now() + options.restMs / 1000.0, [] { return false; });
                Sample s = RunOnce(watcher, desktop, programs[p], options, log);
                std::fprintf(stderr, "  %-14s %s first paint %7.1f ms", programs[p].name.c_str(),
                             round < options.warmup ? "warm-up " : "", s.firstPaintMs);
                if (programs[p].twoWindows)
                    std::fprintf(stderr, "  splash %7.1f ms  story paint %6.1f ms", s.splashShownMs, s.storyPaintMs);
                std::fprintf(stderr, "  peak RSS %6ld KiB  idle CPU %6.2f ms (%d paints)  exit %d\n", s.peakRssKib,
                             s.idleCpuMs, s.idlePaints, s.exitCode);
                if (!s.failure.empty() || s.exitCode != 0) {
                    std::fprintf(stderr, "  %s: %s (exit %d); its output is in %s\n", programs[p].name.c_str(),
                                 s.failure.empty() ? "failed" : s.failure.c_str(), s.exitCode, log.c_str());
                    failed = true;
                }
                if (round >= options.warmup)
                    results[p].push_back(s);
            }
        }
        if (!options.out.empty()) {
            std::ofstream out(options.out);
            WriteJson(out, options, programs, results);
        } else {
            WriteJson(std::cout, options, programs, results);
        }
        return failed ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << "bench_startup: " << e.what() << "\n";
        return 2;
    }
}
