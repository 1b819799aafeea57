// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// Looking at a desktop through Xlib: the window tree, errors about windows that have gone, and
// one process's top-level windows followed as they come and go. On a bare server, where no
// window manager moves windows into frames, a second connection makes the windows looked at.
#include "WindowTracker.h"
#include "XConnection.h"
#include "XErrorGuard.h"
#include "XSession.h"
#include "XTree.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <unistd.h>

namespace {

// Checks the tree walks, the error guards and the window tracker against a running X server. The
// fixture starts a desktop and connects `maker_` to it; Make creates windows there and syncs, so
// they exist before anything is asked about them. The tree and guard tests ask on that same
// connection, where XSync brings errors in before LastError is read. The tracker listens on its
// own connection, so its test waits with PumpUntil, collects notices into lists and compares these
// at the end.
constexpr long FollowedPid = 4242;

class XLook : public ::testing::Test {
protected:
    XLook() : desktop_(BareOptions()), maker_(desktop_.DisplayName()) {}

    // Static, since the constructor calls it before `desktop_` is built.
    static XSession::Options BareOptions()
    {
        XSession::Options o;
        o.windowManager = WindowManager::Bare;
        return o;
    }

    // A `pid` of 0 leaves _NET_WM_PID unset, which makes a window that names no process.
    Window Make(Window parent, long pid = 0, bool overrideRedirect = false)
    {
        XSetWindowAttributes a{};
        a.override_redirect = overrideRedirect;
        const Window w = XCreateWindow(maker_, parent, 10, 10, 50, 40, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &a);
        if (pid) {
            // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the
            // value must be one.
            const long value = pid;
            XChangeProperty(maker_, w, XInternAtom(maker_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        XSync(maker_, False);
        return w;
    }

    // Declared before `maker_`: the desktop is up when the connection opens, and outlives it, as
    // members are destroyed in reverse order.
    XSession desktop_;
    XConnection maker_;
};

bool Has(const std::vector<unsigned long>& windows, unsigned long w)
{
    return std::find(windows.begin(), windows.end(), w) != windows.end();
}

} // namespace

TEST_F(XLook, TreeWalksDownToTheLevelsAskedAndUpToTheRoot)
{
    const Window root = DefaultRootWindow(maker_.get());
    // Nested one in the next, these lie at levels 1 to 4 below the root, so a walk of 3 levels
    // ends at `deeper`.
    const Window top = Make(root), inner = Make(top), deeper = Make(inner), deepest = Make(deeper);
    const Window other = Make(root);

    const auto three = XTree::Descendants(maker_, root, 3);
    EXPECT_TRUE(Has(three, top) && Has(three, inner) && Has(three, deeper) && Has(three, other));
    EXPECT_FALSE(Has(three, deepest)) << "a fourth level down";
    // Position in the list; a missing window would give the list's size, which is why Has is
    // checked first.
    const auto at = [&](unsigned long w) { return std::find(three.begin(), three.end(), w) - three.begin(); };
    EXPECT_LT(at(top), at(inner)) << "each window before the windows inside it";
    EXPECT_LT(at(inner), at(deeper));
    EXPECT_EQ(at(top) + 1, at(inner)) << "a window's own inside before its next sibling";
    const auto one = XTree::Descendants(maker_, root, 1);
    EXPECT_TRUE(Has(one, top) && Has(one, other));
    EXPECT_FALSE(Has(one, inner));
    EXPECT_TRUE(XTree::Descendants(maker_, root, 0).empty());

    EXPECT_EQ(XTree::TopLevel(maker_, deepest), std::optional<unsigned long>(top));
    EXPECT_EQ(XTree::TopLevel(maker_, top), std::optional<unsigned long>(top));
    EXPECT_TRUE(XTree::Inside(maker_, deepest, top));
    EXPECT_TRUE(XTree::Inside(maker_, top, top));
    EXPECT_FALSE(XTree::Inside(maker_, top, deepest)) << "the outer window lies not inside the inner";
    EXPECT_FALSE(XTree::Inside(maker_, deepest, other)) << "a sibling's inside is not this window's";

    // A window that has gone is answered as nothing, with no error that ends the process.
    const XErrorGuard errors;
    // Destroying `top` takes the windows inside it along, so `deepest` is gone as well.
    XDestroyWindow(maker_, top);
    XSync(maker_, False);
    EXPECT_EQ(XTree::TopLevel(maker_, deepest), std::nullopt);
    EXPECT_FALSE(XTree::Inside(maker_, deepest, top));
    EXPECT_TRUE(XTree::Descendants(maker_, top, 3).empty());
    // The queries above did fail at the server; the guard kept Xlib's default handler from ending
    // the process.
    EXPECT_EQ(errors.LastError(), BadWindow);
}

namespace {
// An Xlib error handler is a plain function with no argument for the caller's data, so its count
// is kept outside the test.
int sentinelCalls = 0;
int Sentinel(Display*, XErrorEvent*)
{
    ++sentinelCalls;
    return 0;
}
} // namespace

TEST_F(XLook, ErrorGuardsKeepTheLastErrorNestAndPutBackTheHandlerBefore)
{
    const Window gone = Make(DefaultRootWindow(maker_.get()));
    XDestroyWindow(maker_, gone);
    XSync(maker_, False);
    // Causes one BadWindow error and syncs, so that it has reached whichever handler is installed
    // before the next check.
    const auto badRequest = [&] {
        XWindowAttributes a{};
        XGetWindowAttributes(maker_, gone, &a);
        XSync(maker_, False);
    };

    // Installed before any guard, so `outer` stores Sentinel as the handler to put back; `inner`
    // then stores the guards' own.
    const auto before = XSetErrorHandler(Sentinel);
    sentinelCalls = 0;
    {
        XErrorGuard outer;
        EXPECT_EQ(outer.LastError(), 0);
        {
            const XErrorGuard inner;
            badRequest();
            EXPECT_EQ(inner.LastError(), BadWindow);
            EXPECT_EQ(outer.LastError(), 0) << "the innermost guard hears of the error";
        }
        badRequest();
        EXPECT_EQ(outer.LastError(), BadWindow) << "the outer guard again, once the inner has ended";
        outer.Clear();
        EXPECT_EQ(outer.LastError(), 0);
    }
    // Both errors so far went to a guard, none on to the handler before them.
    EXPECT_EQ(sentinelCalls, 0);
    badRequest();
    EXPECT_EQ(sentinelCalls, 1) << "the handler from before the guards is back";
    // The handler belongs to the whole process, so Sentinel must not stay behind for later tests.
    XSetErrorHandler(before);
}

TEST_F(XLook, TrackerHearsOfTheTopLevelWindowsAndTheirOwnNoticesOnce)
{
    // Made before the windows: the server reports creation only to connections that have already
    // selected it.
    WindowTracker tracker(desktop_.DisplayName());
    tracker.Follow(FollowedPid);
    const Window root = DefaultRootWindow(maker_.get());
    const Window ours = Make(root, FollowedPid), theirs = Make(root, FollowedPid + 1), nameless = Make(root);
    // Both carry the followed process's id, so it is not the id that keeps them out of `created`:
    // `popup` fails on override_redirect, `inside` on its parent.
    const Window popup = Make(root, FollowedPid, true), inside = Make(ours, FollowedPid);

    std::vector<unsigned long> created, ownMaps, rootMaps, ownUnmaps, destroyed;
    const auto handle = [&](const XEvent& e) {
        if (tracker.TopLevelCreated(e)) {
            created.push_back(e.xcreatewindow.window);
            // Watching starts at creation, while the window is still unmapped, so its later map,
            // unmap and destruction are reported on the window itself.
            tracker.Watch(e.xcreatewindow.window);
        }
        const unsigned long own = WindowTracker::OwnNotice(e);
        if (e.type == MapNotify && own)
            ownMaps.push_back(own);
        if (const unsigned long child = tracker.RootNotice(e); e.type == MapNotify && child)
            rootMaps.push_back(child);
        if (e.type == UnmapNotify && own)
            ownUnmaps.push_back(own);
        if (e.type == DestroyNotify && own)
            destroyed.push_back(own);
    };
    // The deadline is a bound for failure only; the wait ends as soon as the third window is in.
    ASSERT_TRUE(tracker.PumpUntil(WindowTracker::Now() + 10, [&] { return created.size() >= 3; }, handle));
    EXPECT_EQ(created, (std::vector<unsigned long>{ours, theirs, nameless}));
    EXPECT_FALSE(Has(created, popup)) << "a popup that bypasses the window manager";
    EXPECT_FALSE(Has(created, inside)) << "a window inside another";

    EXPECT_TRUE(tracker.OfFollowed(ours));
    EXPECT_FALSE(tracker.OfFollowed(theirs));
    EXPECT_FALSE(tracker.OfFollowed(nameless)) << "a window that names no process";
    EXPECT_FALSE(tracker.Foreign(ours));
    EXPECT_TRUE(tracker.Foreign(theirs));
    EXPECT_FALSE(tracker.Foreign(nameless)) << "a window that names no process is no other's";
    EXPECT_EQ(tracker.Pid(theirs), FollowedPid + 1);
    EXPECT_EQ(tracker.Pid(nameless), 0);

    // A watched window's map comes twice, its own and the root's copy: each is told apart.
    XMapWindow(maker_, inside);
    XMapWindow(maker_, ours);
    XSync(maker_, False);
    // The two notices of one map are separate events, so both lists are awaited.
    ASSERT_TRUE(tracker.PumpUntil(WindowTracker::Now() + 10, [&] { return !rootMaps.empty() && !ownMaps.empty(); },
                                  handle));
    // Unmapped first, so the unmap notice comes ahead of the destruction and waiting for
    // `destroyed` covers both.
    XUnmapWindow(maker_, ours);
    XDestroyWindow(maker_, ours);
    XSync(maker_, False);
    ASSERT_TRUE(tracker.PumpUntil(WindowTracker::Now() + 10, [&] { return !destroyed.empty(); }, handle));
    // Takes in what is still queued, so that a notice counted twice would show in the exact
    // comparisons below.
    tracker.Pump(handle);
    EXPECT_EQ(ownMaps, std::vector<unsigned long>{ours}) << "once, and not the window inside it";
    EXPECT_EQ(rootMaps, std::vector<unsigned long>{ours});
    EXPECT_EQ(ownUnmaps, std::vector<unsigned long>{ours});
    // `inside` is destroyed too, but its notices go to selections on itself or on `ours` for its
    // children, and the tracker made neither.
    EXPECT_EQ(destroyed, std::vector<unsigned long>{ours}) << "the window inside it is no top-level window";

    // Waiting ends when told to stop, with what holds by then.
    EXPECT_FALSE(tracker.PumpUntil(WindowTracker::Now() + 0.05, [] { return false; }, handle));
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    // The byte is there before the wait begins, so poll returns at once and the 600 seconds are
    // not spent; the result is `done`, still false.
    ASSERT_EQ(write(stop[1], "x", 1), 1);
    EXPECT_FALSE(tracker.PumpUntil(WindowTracker::Now() + 600, [] { return false; }, handle, stop[0]));
    close(stop[0]);
    close(stop[1]);
}
