// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The program on the screens people have: scaled displays, where Qt scales every window by the
// desktop's scale and the layouts follow it at one scale, and two monitors, where the layouts'
// coordinates start at the primary monitor's corner. Each table runs on one desktop, the program
// started once per case.
#include "Desktop.h"
#include "Picture.h"
#include "Splash.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/wait.h>

namespace {

const QRect Restored(-1, 207, 799, 534);

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

QRect Times(const QRect& r, int k) { return {r.x() * k, r.y() * k, r.width() * k, r.height() * k}; }

// Every edge of `a` within `slack` pixels of the same edge of `b`.
bool Near(const QRect& a, const QRect& b, int slack)
{
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack
           && std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

// The story window once it is up and maximized.
std::optional<XWindowId> WaitForTheStory(Desktop& desktop)
{
    std::optional<XWindowId> story;
    const bool up = desktop.WaitUntil([&] {
        if (!story)
            story = desktop.FindWindow("FormTrocelo");
        return story && desktop.Viewable(*story) && desktop.Maximized(*story);
    }, 30s);
    return up ? story : std::nullopt;
}

// Closes the story window as the window manager's close does, and waits for the program's end.
void CloseTheStory(Desktop& desktop, Process& program, XWindowId story)
{
    desktop.RequestClose(story);
    const auto status = program.Wait(15s);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// Restores the story window through the window manager and waits until its frame is near
// `bounds`; returns where it came to stand.
QRect RestoreNear(Desktop& desktop, XWindowId story, const QRect& bounds, int slack)
{
    desktop.RequestMaximized(story, false);
    desktop.WaitUntil([&] { return !desktop.Maximized(story) && Near(desktop.FrameRect(story), bounds, slack); }, 10s);
    // And it stays there once the program has had its say.
    desktop.WaitUntil([] { return false; }, 1s);
    return desktop.FrameRect(story);
}

// --- scaled displays --------------------------------------------------------------------------

// A desktop's scale as a user's session gives it to Qt: in Qt's variables, or as the density of
// fonts (Xft.dpi), which Qt turns into a scale of its own.
struct Scale {
    const char* name;
    std::vector<std::string> env;
    int fontDpi;
    int factor;
};

const Scale Unscaled{"Unscaled", {}, 96, 1};
const Scale Scales[] = {
    {"ScaleFactor", {"QT_SCALE_FACTOR=2"}, 96, 2},
    // What KDE Plasma sets on X11 for a scale of 200 %.
    {"ScreenScaleFactors", {"QT_SCREEN_SCALE_FACTORS=2"}, 96, 2},
    // With Qt's own scaling switched off, Qt still applies the screen's factor, and reports a
    // density of 48 for it.
    {"ScreenScaleFactorsScalingOff", {"QT_ENABLE_HIGHDPI_SCALING=0", "QT_SCREEN_SCALE_FACTORS=2"}, 96, 2},
    {"FontDensity", {}, 192, 2},
};

constexpr int LargeWidth = 2560;
constexpr int LargeHeight = 2048;

// The share of pixels where two pictures of the same size differ by more than `threshold` in a
// colour channel.
double DifferingShare(const QImage& a, const QImage& b, int threshold)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))}) > threshold;
        }
    return double(differing) / (double(a.width()) * a.height());
}

// Measured on Xvfb with Qt 6.4: the splash at a factor of 2 against its picture at a factor of 1
// doubled pixel for pixel differs only along the edges of the letters and of the bevels, which Qt
// draws from their outlines at twice the size instead of doubling them: 1.5 % of the pixels by
// more than 64 in a channel, the same under every way of asking for the scale. Text at another
// scale than the picture differs over most of the text's area.
constexpr double ScreenshotTolerance = 0.05;

TEST(ScaledDisplays, TheSplashComesOutAsQtScalesItAtOneScaleAndCentred)
{
    Desktop desktop(Desktop::Options{.width = LargeWidth, .height = LargeHeight});
    // The splash on the screen, stopped in its wait, at the place and size the X server tells.
    auto splashUnder = [&](const Scale& scale, QRect& where) {
        desktop.SetFontDensity(scale.fontDpi);
        const auto program = desktop.Launch(TROCELO_PATH, scale.env);
        const auto splash = Splash::WaitFor(desktop);
        QImage seen;
        if (!splash) {
            ADD_FAILURE() << "no splash window:" << Splash::EventLog(desktop);
            return seen;
        }
        const bool drawn = desktop.WaitUntil([&] {
            where = desktop.ClientRect(*splash);
            seen = desktop.Grab(where);
            return where.size() == Times(Splash::Client, scale.factor).size() && Splash::Drawn(seen, scale.factor);
        }, 20s);
        program->Signal(SIGSTOP);
        // Where it stands now; where it last stood if it is gone, its wait over.
        if (const QRect now = desktop.ClientRect(*splash); now.isValid()) {
            where = now;
            seen = desktop.Grab(where);
        }
        desktop.Save(seen, std::string("splash-") + scale.name);
        EXPECT_TRUE(drawn) << "the splash was not drawn at a factor of " << scale.factor << ": "
                           << Describe(where);
        program->Signal(SIGKILL);
        program->Wait(10s);
        return seen;
    };

    QRect at;
    const QImage unscaled = splashUnder(Unscaled, at);
    EXPECT_EQ(at, Splash::CentredOn(desktop.Screen()));
    const QImage doubled = unscaled.scaled(unscaled.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (const Scale& scale : Scales) {
        SCOPED_TRACE(scale.name);
        const QImage seen = splashUnder(scale, at);
        // 968x376 device pixels, centred on the whole screen.
        EXPECT_EQ(at, Splash::CentredOn(desktop.Screen(), 2)) << Describe(at);
        const double differing = DifferingShare(seen, doubled, 64);
        std::cout << "[ scaled ] " << scale.name << ": " << differing * 100 << " % of the pixels differ from the "
                  << "unscaled splash doubled\n";
        EXPECT_LE(differing, ScreenshotTolerance);
        // The picture is Qt's doubling of the stored one, pixel for pixel (inside the panel's
        // bevel, which Qt draws from its lines at twice the width).
        const QRect picture = Times(Splash::Picture1, 2).adjusted(2, 2, -2, -2);
        EXPECT_LE(DifferingShare(seen.copy(picture), doubled.copy(picture), 8), 0.001);
    }
}

// Restored, the story window takes its laid-out outer bounds in logical pixels: twice them in
// the X server's pixels at a factor of 2, its frame counted in the X server's pixels.
TEST(ScaledDisplays, TheStoryWindowRestoresToItsBoundsTimesTheScale)
{
    Desktop desktop(Desktop::Options{.width = LargeWidth, .height = LargeHeight});
    for (const Scale& scale : Scales) {
        SCOPED_TRACE(scale.name);
        desktop.SetFontDensity(scale.fontDpi);
        const auto program = desktop.Launch(TROCELO_PATH, scale.env);
        const auto story = WaitForTheStory(desktop);
        ASSERT_TRUE(story) << "no maximized story window";
        const QRect expected = Times(Restored, scale.factor);
        const QRect restored = RestoreNear(desktop, *story, expected, 1);
        EXPECT_TRUE(Near(restored, expected, 1)) << "restored at " << Describe(restored) << ", not " << Describe(expected);
        desktop.Save(desktop.Grab(restored.intersected(desktop.Screen())), std::string("story-restored-") + scale.name);
        ASSERT_NO_FATAL_FAILURE(CloseTheStory(desktop, *program, *story));
    }
}

// --- two monitors -----------------------------------------------------------------------------

// One X screen, 2304x1024, split into a monitor of 1024x768 on the left and one of 1280x1024
// on the right; the desktop's corner is the left one's.
struct Monitors {
    const char* name;
    bool primaryLeft;
};

TEST(TwoMonitors, TheWindowsGoOnThePrimaryMonitorFromItsCorner)
{
    Desktop desktop(Desktop::Options{.width = 2304, .height = 1024});
    for (const Monitors& m : {Monitors{"PrimaryLeft", true}, Monitors{"PrimaryRight", false}}) {
        SCOPED_TRACE(m.name);
        const XSession::Monitor left{0, 0, 1024, 768, m.primaryLeft};
        const XSession::Monitor right{1024, 0, 1280, 1024, !m.primaryLeft};
        desktop.SetMonitors({left, right});
        const XSession::Monitor& p = m.primaryLeft ? left : right;
        const QRect primary(p.x, p.y, p.width, p.height);

        const auto program = desktop.Launch(TROCELO_PATH);
        const auto splash = Splash::WaitFor(desktop);
        ASSERT_TRUE(splash) << "no splash window:" << Splash::EventLog(desktop);
        EXPECT_EQ(desktop.ClientRect(*splash), Splash::CentredOn(primary)) << Describe(desktop.ClientRect(*splash));

        const auto story = WaitForTheStory(desktop);
        ASSERT_TRUE(story) << "no maximized story window";
        // Maximized on the primary monitor: its frame covers that monitor, and only it (a frame
        // may reach past the monitor's edges with its borders).
        const bool onPrimary = desktop.WaitUntil([&] {
            const QRect frame = desktop.FrameRect(*story);
            return frame.intersected(primary) == primary && primary.contains(frame.center());
        }, 10s);
        EXPECT_TRUE(onPrimary) << "maximized at " << Describe(desktop.FrameRect(*story));
        desktop.Save(desktop.Grab(), std::string("story-maximized-") + m.name);

        const QRect expected = Restored.translated(primary.topLeft());
        const QRect restored = RestoreNear(desktop, *story, expected, 0);
        EXPECT_EQ(restored, expected) << "restored at " << Describe(restored);
        desktop.Save(desktop.Grab(), std::string("story-restored-") + m.name);
        ASSERT_NO_FATAL_FAILURE(CloseTheStory(desktop, *program, *story));
    }
}

} // namespace
