// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Form.h"

#include "Keyboard.h"
#include "LayoutContext.h"
#include "WindowFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QScreen>
#include <QScrollBar>
#include <QHideEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

TForm::TForm(TComponent* owner) : QAbstractScrollArea(nullptr), TWinControl(owner, this)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_DeleteOnClose, false);
    viewport()->setAutoFillBackground(true);
    // A scroll area paints its client as a text field would; ours is a window face.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window itself never takes the focus from its controls: a click on its client area or
    // on a disabled control leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
    WindowFrame::Watch([](QWidget* window) {
        if (auto* form = dynamic_cast<TForm*>(window))
            form->FrameTold();
    });
}

TForm::~TForm() = default;

void TForm::LayoutRead() { AskForFrame(); }

void TForm::AskForFrame()
{
    // Asked as soon as the window is what its layout makes it, so that the window manager has
    // answered by the time the window is shown.
    frameAsked_ = false;
    if (borderStyle_ == TFormBorderStyle::bsNone || !WindowFrame::AskedBeforeMap())
        return;
    create();
    frameAsked_ = WindowFrame::AskBeforeMap(*this);
}

QString TForm::Caption() const { return windowTitle(); }
void TForm::SetCaption(const QString& caption) { setWindowTitle(caption); }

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

QMargins TForm::FrameMargins() const
{
    if (borderStyle_ == TFormBorderStyle::bsNone)
        return {};
    return WindowFrame::Current(*this);
}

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

WindowPlacement::FrameAtShow TForm::FrameBeforeMap(QMargins& frame)
{
    if (borderStyle_ == TFormBorderStyle::bsNone)
        return WindowPlacement::FrameAtShow::None;
    return WindowFrame::AtShow(*this, frameAsked_, frame);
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

// Until the window is first shown, Qt has not laid out the client area inside it.
int TForm::ClientWidth() const { return isVisible() ? viewport()->width() : width(); }
int TForm::ClientHeight() const { return isVisible() ? viewport()->height() : height(); }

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

TWindowState TForm::WindowState() const
{
    if (!isVisible())
        return windowState_;
    const auto state = windowState();
    if (state & Qt::WindowMinimized)
        return TWindowState::wsMinimized;
    if (state & Qt::WindowMaximized)
        return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    if (!isVisible())
        return;
    switch (state) {
    case TWindowState::wsNormal: showNormal(); break;
    case TWindowState::wsMinimized: showMinimized(); break;
    case TWindowState::wsMaximized: showMaximized(); break;
    }
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == TFormBorderStyle::bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else if (borderIcons_ != (TBorderIcon::biSystemMenu | TBorderIcon::biMinimize | TBorderIcon::biMaximize)) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_ & TBorderIcon::biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_ & TBorderIcon::biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_ & TBorderIcon::biMaximize)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (flags != windowFlags())
        setWindowFlags(flags);
}

QColor TForm::Color() const { return viewport()->palette().color(QPalette::Window); }

void TForm::SetColor(const QColor& color)
{
    QPalette face;
    face.setColor(QPalette::Window, color);
    face.setColor(QPalette::Button, color);
    viewport()->setPalette(face);
}

QWidget* TForm::ClientWidget() const { return viewport(); }

void TForm::Show()
{
    if (!placement_.Shown()) {
        // Placed once for this showing, before the window is mapped: where the window manager
        // tells the frame first, the window maps maximized with exactly its outer bounds as the
        // geometry to restore to, and the window manager gives them back by itself.
        create();
        QMargins frame;
        const auto known = FrameBeforeMap(frame);
        // The layouts' coordinates start at the primary monitor's corner, and a centred window is
        // centred on that monitor.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect primary = screen ? screen->geometry() : QRect();
        Place(placement_.Showing(known, frame, windowState_ == TWindowState::wsNormal, primary,
                                 position_ == TPosition::poScreenCenter));
        AlignControls();
    }
    switch (windowState_) {
    case TWindowState::wsMaximized: showMaximized(); break;
    case TWindowState::wsMinimized: showMinimized(); break;
    case TWindowState::wsNormal: show(); break;
    }
    raise();
    activateWindow();
}

void TForm::Hide() { hide(); }

void TForm::Update()
{
    if (!isVisible())
        return;
    // A window that is not yet exposed paints nowhere: let the window system map it first,
    // handling its own events but no user input. The wait sleeps until the window system says
    // something; the ticking timer only keeps it to its bound.
    QWindow* window = windowHandle();
    const QDeadlineTimer bound(5000);
    QTimer tick;
    tick.start(50);
    while (window && !window->isExposed() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    tick.stop();
    // Painted now, and on the screen once the window system has taken every request so far.
    repaint();
    QGuiApplication::sync();
}

void TForm::Close() { close(); }

void TForm::closeEvent(QCloseEvent* event) { event->accept(); }

void TForm::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (activeControl_ && activeControl_->CanFocus())
        activeControl_->Widget()->setFocus(Qt::ActiveWindowFocusReason);
    else
        KeyboardRules::SelectNext(*this, true, true);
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

bool TForm::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        UpdateScrollRange();
        AlignControls();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TForm::ChildBoundsChanged(TControl*) { UpdateScrollRange(); }

void TForm::UpdateScrollRange()
{
    // Showing one bar narrows the client area, which may call for the other: repeat until settled.
    if (updatingRange_) {
        rangeDirty_ = true;
        return;
    }
    updatingRange_ = true;
    for (int pass = 0; pass < 4; ++pass) {
        rangeDirty_ = false;
        int right = 0;
        int bottom = 0;
        for (TControl* c : Controls()) {
            if (!c->Visible())
                continue;
            right = std::max(right, c->Left() + c->Width());
            bottom = std::max(bottom, c->Top() + c->Height());
        }
        QScrollBar* h = horizontalScrollBar();
        QScrollBar* v = verticalScrollBar();
        right += h->value();
        bottom += v->value();
        h->setPageStep(std::max(1, viewport()->width()));
        v->setPageStep(std::max(1, viewport()->height()));
        h->setRange(0, std::max(0, right - viewport()->width()));
        v->setRange(0, std::max(0, bottom - viewport()->height()));
        if (!rangeDirty_)
            break;
    }
    updatingRange_ = false;
}

void TForm::scrollContentsBy(int dx, int dy)
{
    // Scrolling moves every control, as if the client area slid under them.
    viewport()->scroll(dx, dy);
}

bool TForm::focusNextPrevChild(bool next)
{
    KeyboardRules::SelectNext(*this, next, true);
    return true;
}

bool TForm::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == u"Caption"_s) SetCaption(context.String(name, value));
    else if (name == u"Left"_s) SetLeft(context.Int(name, value));
    else if (name == u"Top"_s) SetTop(context.Int(name, value));
    else if (name == u"Width"_s) SetWidth(context.Int(name, value));
    else if (name == u"Height"_s) SetHeight(context.Int(name, value));
    else if (name == u"ClientWidth"_s) context.RecordClientWidth(context.Int(name, value));
    else if (name == u"ClientHeight"_s) context.RecordClientHeight(context.Int(name, value));
    else if (name == u"Color"_s) SetColor(context.Color(name, value));
    else if (name == u"Font"_s) {
        SetFont(context.Font(name, value));
        context.RecordWindowFont();
    }
    else if (name == u"PixelsPerInch"_s) pixelsPerInch_ = context.Int(name, value);
    else if (name == u"TextHeight"_s) textHeight_ = context.Int(name, value);
    else if (name == u"ActiveControl"_s) context.RecordActiveControl(context.String(name, value));
    else if (name == u"WindowState"_s)
        windowState_ = context.Enum<TWindowState>(name, value, {{u"wsNormal", TWindowState::wsNormal},
                                                                {u"wsMaximized", TWindowState::wsMaximized},
                                                                {u"wsMinimized", TWindowState::wsMinimized}});
    else if (name == u"BorderStyle"_s)
        SetBorderStyle(context.Enum<TFormBorderStyle>(name, value, {{u"bsSizeable", TFormBorderStyle::bsSizeable},
                                                                    {u"bsNone", TFormBorderStyle::bsNone}}));
    else if (name == u"BorderIcons"_s) {
        if (!value.isArray())
            context.BadValue(name, value);
        TBorderIcons icons;
        for (const QJsonValue& item : value.toArray())
            icons |= context.Enum<TBorderIcon>(name, item, {{u"biSystemMenu", TBorderIcon::biSystemMenu},
                                                            {u"biMinimize", TBorderIcon::biMinimize},
                                                            {u"biMaximize", TBorderIcon::biMaximize}});
        SetBorderIcons(icons);
    } else if (name == u"Position"_s)
        position_ = context.Enum<TPosition>(name, value, {{u"poDesigned", TPosition::poDesigned},
                                                          {u"poScreenCenter", TPosition::poScreenCenter}});
    else return false;
    return true;
}
