// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Placement.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

// What the window system tells about one window, step by step, and what the program asks of it
// in answer. After the one placement of a showing the answer is always nothing: a window
// manager's reports (frames, states) and the user's moves never make the program move the window.

namespace {

using Request = WindowPlacement::Request;
using enum FrameAtShow::Known;

// The story window's laid-out outer bounds, and frames as window managers draw them.
const QRect Laid(-1, 207, 799, 534);
const QMargins Framed(4, 23, 4, 4);      // left, top, right, bottom in the normal state
const QMargins Borderless(0, 23, 0, 0); // a maximized window drawn without its borders
const QMargins Themed(6, 28, 6, 6);     // the user changes the theme while the window is up
const QRect Screen(0, 0, 1280, 1024);
// The primary monitor right of a smaller one: the desktop's corner is on the other monitor.
const QRect RightOfAnother(1024, 0, 1280, 1024);
// Where a window manager that keeps a window's maximized bounds as its normal ones gives it
// back: its maximized frame, borders beyond the screen's edges.
const QRect MaximizedBounds(-6, -6, 1292, 1036);

struct Show {
    FrameAtShow::Known known;
    QMargins frame;
    bool normal;
    bool centred = false;
    QRect primary = Screen;
};
struct FrameTold {
    QMargins frame;
};
struct Maximized {};
struct Restored {};
struct SetBounds {
    QRect outer;
};
struct Hidden {};
// The window system's reports have stopped, with the window at these outer bounds.
struct Settled {
    QRect outer;
};
using Event = std::variant<Show, FrameTold, Maximized, Restored, SetBounds, Hidden, Settled>;

struct Step {
    Event event;
    std::optional<Request> asked; // what the program asks of the window system in answer
};

struct Sequence {
    std::string name;
    QRect laid;
    QSize keptClient; // a layout that records its client size instead of the outer one
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& out, const Sequence& s) { return out << s.name; }

std::string Describe(const std::optional<Request>& r)
{
    if (!r)
        return "nothing";
    const QRect& o = r->outer;
    const QMargins& f = r->frame;
    return "outer " + std::to_string(o.x()) + "," + std::to_string(o.y()) + " " + std::to_string(o.width()) + "x"
           + std::to_string(o.height()) + " with frame " + std::to_string(f.left()) + "," + std::to_string(f.top())
           + "," + std::to_string(f.right()) + "," + std::to_string(f.bottom());
}

std::optional<Request> Feed(WindowPlacement& p, const Event& e)
{
    struct Visitor {
        WindowPlacement& p;
        std::optional<Request> operator()(const Show& s) { return p.Showing({s.known, s.frame}, s.normal, s.primary, s.centred); }
        std::optional<Request> operator()(const FrameTold& f) { return p.FrameTold(f.frame); }
        std::optional<Request> operator()(Maximized) { p.StateChanged(false); return std::nullopt; }
        std::optional<Request> operator()(Restored) { p.StateChanged(true); return std::nullopt; }
        std::optional<Request> operator()(const SetBounds& s) { return p.SetBounds(s.outer); }
        std::optional<Request> operator()(Hidden) { p.Hidden(); return std::nullopt; }
        std::optional<Request> operator()(const Settled& s) { return p.Settled(s.outer); }
    };
    return std::visit(Visitor{p}, e);
}

const std::vector<Sequence> sequences = {
    {"FrameToldBeforeTheMapPlacesOnceAndNeverAgain", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {FrameTold{Borderless}, {}},
        {Restored{}, {}},
        {FrameTold{Framed}, {}},
        {Maximized{}, {}},
        {FrameTold{Borderless}, {}},
        {Restored{}, {}},
        {FrameTold{Framed}, {}},
    }},
    {"FrameToldAfterTheMapPlacesOnceItsNormalFrameIsKnown", Laid, {}, {
        // Mapped maximized with the outer bounds as the client area: the frame is not known yet.
        {Show{Unknown, {}, false}, Request{Laid, {}}},
        // The maximized window's frame is not the one it will be restored with.
        {FrameTold{Borderless}, {}},
        {Restored{}, {}},
        {FrameTold{Framed}, Request{Laid, Framed}},
        {Maximized{}, {}},
        {FrameTold{Borderless}, {}},
        {Restored{}, {}},
        {FrameTold{Framed}, {}},
    }},
    // A window manager that keeps the borders of a maximized window tells the normal frame
    // while the window is still maximized, and nothing new once it is restored.
    {"FrameToldWhileMaximizedPlacesOnTheRestore", Laid, {}, {
        {Show{Unknown, {}, false}, Request{Laid, {}}},
        {FrameTold{Framed}, {}},
        {Restored{}, {}},
        {FrameTold{Framed}, Request{Laid, Framed}},
        {Maximized{}, {}},
        {Restored{}, {}},
        {FrameTold{Framed}, {}},
    }},
    {"ShownNormalTheFirstFrameToldPlacesAndALaterOneDoesNot", Laid, {}, {
        {Show{Unknown, {}, true}, Request{Laid, {}}},
        {FrameTold{Framed}, Request{Laid, Framed}},
        {FrameTold{Themed}, {}},
        {FrameTold{Framed}, {}},
    }},
    {"AFrameChangeWhileMaximizedAsksNothing", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {FrameTold{Themed}, {}},
        {Restored{}, {}},
        {FrameTold{Themed}, {}},
    }},
    {"NoWindowManagerNoFrameTheWindowIsItsOuterBounds", Laid, {}, {
        {Show{None, {}, false}, Request{Laid, {}}},
        {Restored{}, {}},
        {Maximized{}, {}},
        {Restored{}, {}},
    }},
    {"AFrameToldAsNoneAfterTheMapLeavesTheWindowAsPlaced", Laid, {}, {
        {Show{Unknown, {}, true}, Request{Laid, {}}},
        {FrameTold{{}}, {}},
        {FrameTold{Framed}, {}},
    }},
    {"TheProgramsOwnBoundsAreCarriedOutInAnyState", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {SetBounds{QRect(10, 20, 300, 200)}, Request{QRect(10, 20, 300, 200), Framed}},
        {Restored{}, {}},
        {FrameTold{Themed}, {}},
        {SetBounds{QRect(5, 6, 400, 300)}, Request{QRect(5, 6, 400, 300), Themed}},
        {SetBounds{QRect(5, 6, -4, -1)}, Request{QRect(5, 6, 0, 0), Themed}},
    }},
    {"ShownAgainAfterBeingHiddenItIsPlacedAgain", Laid, {}, {
        {Show{Told, Framed, true}, Request{Laid, Framed}},
        {FrameTold{Themed}, {}},
        {Hidden{}, {}},
        {FrameTold{Framed}, {}},
        {Show{Unknown, {}, true}, Request{Laid, {}}},
        {FrameTold{Framed}, Request{Laid, Framed}},
    }},
    // Shown maximized with its frame told, and given back its maximized bounds on the first
    // restore (icewm): placed then, once; later restores are the window manager's.
    {"MaximizedBoundsGivenBackOnTheFirstRestorePlaceTheWindowOnce", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {Settled{MaximizedBounds}, {}},
        {Restored{}, {}},
        {Settled{MaximizedBounds}, Request{Laid, Framed}},
        {Settled{Laid}, {}},
        {Maximized{}, {}},
        {Settled{MaximizedBounds}, {}},
        {Restored{}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    // Restored through a drag of its title bar: the window stands where the user let it go.
    // With the size asked for, the window manager kept the bounds and nothing is asked; with
    // another, the window takes its size where the user put it.
    {"MovedOutOfTheMaximizedStateRightlySizedTheWindowStays", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {Settled{MaximizedBounds}, {}},
        {Restored{}, {}},
        {Settled{QRect(300, 100, 799, 534)}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    {"MovedOutOfTheMaximizedStateWronglySizedTheWindowKeepsThePlace", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {Settled{MaximizedBounds}, {}},
        {Restored{}, {}},
        {Settled{QRect(300, 100, 1292, 1036)}, Request{QRect(300, 100, 799, 534), Framed}},
    }},
    {"RestoredToItsBoundsNothingIsAskedThenOrLater", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {Settled{MaximizedBounds}, {}},
        {Restored{}, {}},
        {Settled{Laid}, {}},
        {Maximized{}, {}},
        {Restored{}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    // Nothing is awaited of a window shown in the normal state, or placed once its normal frame
    // is told, or placed by the program itself since.
    {"ShownNormalItsReportsAskNothing", Laid, {}, {
        {Show{Told, Framed, true}, Request{Laid, Framed}},
        {Settled{QRect(0, 0, 640, 480)}, {}},
        {Maximized{}, {}},
        {Restored{}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    // Placed on its first restore, when its frame is told: the restore is judged once, by the
    // bounds asked for then. A window manager that carries out its own restore after the
    // program's request (mutter, slow) leaves the outer bounds as the client area, framed.
    {"PlacedWhenItsFrameIsToldTheRestoreIsJudgedByThoseBounds", Laid, {}, {
        {Show{Unknown, {}, false}, Request{Laid, {}}},
        {Settled{MaximizedBounds}, {}},
        {Restored{}, {}},
        {FrameTold{Framed}, Request{Laid, Framed}},
        {Settled{Laid.marginsAdded(Framed)}, Request{Laid, Framed}},
        {Settled{Laid.marginsAdded(Framed)}, {}},
        {Maximized{}, {}},
        {Restored{}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    // Given the size asked for, but at the place its own restore keeps (mutter).
    {"PlacedWhenItsFrameIsToldTheRestoreIsJudgedByThatPlaceToo", Laid, {}, {
        {Show{Unknown, {}, false}, Request{Laid, {}}},
        {Restored{}, {}},
        {FrameTold{Framed}, Request{Laid, Framed}},
        {Settled{Laid.translated(0, -23)}, Request{Laid, Framed}},
        {Settled{Laid.translated(0, -23)}, {}},
        {Maximized{}, {}},
        {Restored{}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    {"PlacedWhenItsFrameIsToldAndGivenThoseBoundsNothingMoreIsAsked", Laid, {}, {
        {Show{Unknown, {}, false}, Request{Laid, {}}},
        {Restored{}, {}},
        {FrameTold{Framed}, Request{Laid, Framed}},
        {Settled{Laid}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    // Moved by a pager before that restore has settled: the window stays where it was put.
    {"PlacedWhenItsFrameIsToldAndMovedBeforeTheRestoreSettlesItStays", Laid, {}, {
        {Show{Unknown, {}, false}, Request{Laid, {}}},
        {Restored{}, {}},
        {FrameTold{Framed}, Request{Laid, Framed}},
        {Settled{QRect(QPoint(300, 150), Laid.size())}, {}},
        {Settled{QRect(QPoint(300, 150), Laid.size())}, {}},
    }},
    // Restored before its frame is told: the window given back its bounds asks nothing then, and
    // is placed when the frame comes.
    {"RestoredBeforeItsFrameIsToldItIsPlacedWhenItComes", Laid, {}, {
        {Show{Unknown, {}, false}, Request{Laid, {}}},
        {Restored{}, {}},
        {Settled{Laid}, {}},
        {FrameTold{Framed}, Request{Laid, Framed}},
        {Settled{MaximizedBounds}, {}},
    }},
    {"TheProgramsOwnBoundsBeforeTheFirstRestoreStand", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {SetBounds{QRect(10, 20, 300, 200)}, Request{QRect(10, 20, 300, 200), Framed}},
        {Restored{}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    {"HiddenBeforeItsFirstRestoreNothingIsAwaited", Laid, {}, {
        {Show{Told, Framed, false}, Request{Laid, Framed}},
        {Hidden{}, {}},
        {Restored{}, {}},
        {Settled{MaximizedBounds}, {}},
    }},
    // The layouts' coordinates start at the primary monitor's corner, wherever the desktop's is.
    {"BoundsAreCountedFromThePrimaryMonitorsCorner", Laid, {}, {
        {Show{Told, Framed, false, false, RightOfAnother}, Request{Laid.translated(1024, 0), Framed}},
        {SetBounds{QRect(10, 20, 300, 200)}, Request{QRect(1034, 20, 300, 200), Framed}},
    }},
    {"TheFirstRestoreIsJudgedOnThePrimaryMonitor", Laid, {}, {
        {Show{Told, Framed, false, false, RightOfAnother}, Request{Laid.translated(1024, 0), Framed}},
        {Settled{MaximizedBounds.translated(1024, 0)}, {}},
        {Restored{}, {}},
        {Settled{MaximizedBounds.translated(1024, 0)}, Request{Laid.translated(1024, 0), Framed}},
    }},
    {"ACentredWindowIsCentredOnThePrimaryMonitor", QRect(201, 202, 320, 240), QSize(484, 188), {
        {Show{None, {}, true, true, RightOfAnother}, Request{QRect(1024 + 398, 418, 484, 188), {}}},
    }},
    // The splash window: a client size kept, centred on the whole screen, which its own
    // top-left (201, 202) never reaches.
    {"ABorderlessWindowIsCentredByItsClientSize", QRect(201, 202, 320, 240), QSize(484, 188), {
        {Show{None, {}, true, true}, Request{QRect(398, 418, 484, 188), {}}},
        {FrameTold{{}}, {}},
    }},
    {"AFramedWindowIsCentredByItsOuterSize", QRect(201, 202, 320, 240), QSize(484, 188), {
        {Show{Told, Framed, true, true}, Request{QRect(394, 404, 492, 215), Framed}},
    }},
    {"AKeptClientSizeStaysWhenTheFrameIsToldLate", QRect(201, 202, 320, 240), QSize(484, 188), {
        {Show{Unknown, {}, true}, Request{QRect(201, 202, 484, 188), {}}},
        {FrameTold{Framed}, Request{QRect(201, 202, 492, 215), Framed}},
    }},
    {"AWindowLargerThanTheScreenKeepsItsCornerOnIt", QRect(50, 50, 1500, 1100), {}, {
        {Show{None, {}, true, true}, Request{QRect(0, 0, 1500, 1100), {}}},
    }},
};

class PlacementSequence : public testing::TestWithParam<Sequence> {};

TEST_P(PlacementSequence, AsksOnlyForItsOnePlacement)
{
    const Sequence& s = GetParam();
    WindowPlacement placement;
    placement.SetBounds(s.laid);
    placement.KeepClientSize(s.keptClient);
    for (size_t i = 0; i < s.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const auto asked = Feed(placement, s.steps[i].event);
        EXPECT_EQ(Describe(asked), Describe(s.steps[i].asked));
    }
}

INSTANTIATE_TEST_SUITE_P(Placement, PlacementSequence, testing::ValuesIn(sequences),
                         [](const testing::TestParamInfo<Sequence>& info) { return info.param.name; });

TEST(PlacementRequest, TheClientAreaIsWhatTheFrameLeaves)
{
    EXPECT_EQ((Request{Laid, Framed}.Client()), QRect(3, 230, 791, 507));
    EXPECT_EQ((Request{Laid, {}}.Client()), Laid);
    EXPECT_EQ((Request{QRect(0, 0, 5, 10), Framed}.Client().size()), QSize(0, 0));
}

} // namespace
