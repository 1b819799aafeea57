// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// Where a window goes: its outer bounds as the program gives them, the frame the window system
// puts around it, and the one placement each showing takes (WindowPlacement has the rule).

#include "Form.h"

#include "WindowFrame.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

void TForm::WatchFrame()
{
    WindowFrame::Watch([](QWidget* window) {
        if (auto* form = dynamic_cast<TForm*>(window))
            form->FrameTold();
    });
}

// Asked as soon as the window is what its layout makes it, so that the window manager has
// answered by the time the window is shown.
void TForm::LayoutRead() { frame_.AskAhead(); }

// Shown, the window reports where the window system has put it, with the frame as the window
// manager tells it now (Qt's own frame geometry may still hold the frame of another state), from
// the primary monitor's corner as the layouts count; hidden, the bounds it will take.
QRect TForm::OuterBounds() const
{
    return isVisible() ? OuterOnDesktop().translated(-placement_.Origin()) : placement_.Bounds();
}
QRect TForm::OuterOnDesktop() const { return geometry().marginsAdded(FrameMargins()); }
int TForm::Left() const { return OuterBounds().x(); }
int TForm::Top() const { return OuterBounds().y(); }
int TForm::Width() const { return OuterBounds().width(); }
int TForm::Height() const { return OuterBounds().height(); }

void TForm::SetBounds(int left, int top, int width, int height)
{
    if (const auto request = placement_.SetBounds(QRect(left, top, width, height))) {
        Place(request);
        return;
    }
    // Until the window is shown its frame is unknown: the client area takes the whole size.
    resize(placement_.Bounds().size());
    AlignControls();
}

QMargins TForm::FrameMargins() const { return frame_.Now(); }

void TForm::Place(const std::optional<WindowPlacement::Request>& request)
{
    if (!request)
        return;
    const QRect client = request->Client();
    if (request->frame.isNull()) {
        // No frame known: the window's own top-left is the outer one, wherever the window
        // manager then puts its frame.
        resize(client.size());
        move(request->outer.topLeft());
    } else {
        // The client area's own place: Qt would work out a frame position with the margins it
        // last read, which may be those of another state.
        setGeometry(client);
    }
}

void TForm::FrameTold()
{
    if (borderStyle_ == TFormBorderStyle::bsNone || !isVisible())
        return;
    placement_.StateChanged(InNormalState());
    Place(placement_.FrameTold(FrameMargins()));
}

bool TForm::InNormalState() const
{
    // The widget's state and the native window's can differ for a moment while a change is on
    // its way; the window counts as normal only when both are.
    constexpr auto placed = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    if (windowState() & placed)
        return false;
    const QWindow* window = windowHandle();
    return !window || !(window->windowStates() & placed);
}

void TForm::SetClientSize(int width, int height)
{
    // Kept until the window is shown, when the frame around it is known.
    const QSize client(std::max(0, width), std::max(0, height));
    if (isVisible()) {
        resize(client);
        return;
    }
    placement_.KeepClientSize(client);
    resize(client);
    AlignControls();
}

void TForm::Show()
{
    if (!placement_.Shown()) {
        // Placed once for this showing, before the window is mapped: where the window manager
        // tells the frame first, the window maps maximized with exactly its outer bounds as the
        // geometry to restore to, and the window manager gives them back by itself.
        create();
        const FrameAtShow frame = frame_.BeforeMap();
        // The layouts' coordinates start at the primary monitor's corner, and a centred window is
        // centred on that monitor.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect primary = screen ? screen->geometry() : QRect();
        Place(placement_.Showing(frame, windowState_ == TWindowState::wsNormal, primary,
                                 position_ == TPosition::poScreenCenter));
        AlignControls();
        if (borderStyle_ == TFormBorderStyle::bsNone)
            HoldOneSize();
    }
    switch (windowState_) {
    case TWindowState::wsMaximized: showMaximized(); break;
    case TWindowState::wsMinimized: showMinimized(); break;
    case TWindowState::wsNormal: show(); break;
    }
    raise();
    activateWindow();
    // A borderless window asks nothing of the window manager for itself; while the window system
    // maps it, the frame question is put for the framed windows to come (a splash's story window),
    // so that whether the manager answers is known, or has less of its wait left, by their show.
    if (borderStyle_ == TFormBorderStyle::bsNone)
        WindowFrame::AskForWindowsToCome();
    // While the window system maps the window, which takes it a few milliseconds, its first
    // paint is prepared.
    if (const QWindow* window = windowHandle(); window && !window->isExposed())
        RenderGlyphsAhead();
}

void TForm::HoldOneSize()
{
    // With no frame no user resizes the window: it says it has one size, as a splash does, and
    // tiling window managers float it at that size instead of tiling it. Nor does it answer the
    // window manager's requests to redraw after a resize (kwin shows a window that takes them
    // only once it has answered the first, which a splash in its wait never does).
    if (QWindow* window = windowHandle()) {
        window->setMinimumSize(size());
        window->setMaximumSize(size());
    }
    frame_.NoRedrawRequests();
}

void TForm::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    // Hidden by the program (Hide, Close, Visible), not minimized by the window manager: the
    // next showing places it again.
    if (!event->spontaneous())
        placement_.Hidden();
}

void TForm::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Never answered with a move: the window manager restores a window to the geometry it
    // keeps. Only a window still owed its placement takes it, once its normal frame is known:
    // the window manager may have told that frame just before the new state.
    if (event->type() == QEvent::WindowStateChange) {
        FrameTold();
        AwaitSettling();
    }
}

void TForm::moveEvent(QMoveEvent* event)
{
    QAbstractScrollArea::moveEvent(event);
    AwaitSettling();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    AwaitSettling();
}

void TForm::AwaitSettling()
{
    // Only while the first restore is awaited: a window manager tells a new state and the new
    // geometry in either order, one after the other, or keeps the geometry as it is; the
    // window is judged once its reports have stopped for a moment.
    if (!placement_.RestoreOwed() || !isVisible())
        return;
    if (!settling_) {
        settling_ = new QTimer(this);
        settling_->setSingleShot(true);
        settling_->setInterval(SettlingTime);
        QObject::connect(settling_, &QTimer::timeout, this, [this] {
            if (!isVisible())
                return;
            placement_.StateChanged(InNormalState());
            Place(placement_.Settled(OuterOnDesktop()));
        });
    }
    settling_->start();
}
