#include "Form.h"

#include "Application.h"
#include "FrameExtents.h"
#include "Keyboard.h"
#include "LayoutReader.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QScreen>
#include <QScrollBar>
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
    FrameExtents::Watch([](QWidget* window) {
        if (auto* form = dynamic_cast<TForm*>(window))
            form->SettlePlacement();
    });
}

TForm::~TForm()
{
    if (Application)
        Application->FormDestroyed(this);
}

void TForm::ReadLayout(const TClassInfo& info)
{
    LayoutReader::ReadResource(*this, info);
}

QString TForm::Caption() const { return windowTitle(); }
void TForm::SetCaption(const QString& caption) { setWindowTitle(caption); }

// Shown, the window reports what the window system has made of it; hidden, the bounds it will take.
int TForm::Left() const { return isVisible() ? frameGeometry().x() : placement_.x(); }
int TForm::Top() const { return isVisible() ? frameGeometry().y() : placement_.y(); }
int TForm::Width() const { return isVisible() ? frameGeometry().width() : placement_.width(); }
int TForm::Height() const { return isVisible() ? frameGeometry().height() : placement_.height(); }

void TForm::SetBounds(int left, int top, int width, int height)
{
    placement_ = QRect(left, top, std::max(0, width), std::max(0, height));
    ApplyPlacement();
}

QMargins TForm::FrameMargins() const
{
    if (borderStyle_ == TFormBorderStyle::bsNone)
        return {};
    if (const auto told = FrameExtents::Current(*this))
        return *told;
    if (QWindow* window = windowHandle())
        return window->frameMargins();
    return {};
}

void TForm::ApplyPlacement()
{
    if (isVisible() && !InNormalState())
        return;
    const QMargins m = FrameMargins();
    if (clientSize_.isValid())
        placement_.setSize(clientSize_ + QSize(m.left() + m.right(), m.top() + m.bottom()));
    const QSize client(std::max(0, placement_.width() - m.left() - m.right()),
                       std::max(0, placement_.height() - m.top() - m.bottom()));
    if (m.isNull()) {
        resize(client);
        move(placement_.topLeft());
    } else {
        // The client area's own place: Qt would work out a frame position with the margins it
        // last read, which may be those of another state.
        setGeometry(QRect(placement_.topLeft() + QPoint(m.left(), m.top()), client));
    }
    AlignControls();
    // The window system tells the frame only once the window is on the screen, and a window
    // manager may change it after it has told the new state: the bounds hold once a report of
    // the window's geometry confirms them (SettlePlacement).
    if (!settling_ || m != placedWith_)
        sameFrameRetries_ = 0;
    placementPending_ = borderStyle_ != TFormBorderStyle::bsNone;
    placedWith_ = m;
}

bool TForm::InNormalState() const
{
    // The widget's state and the native window's can differ for a moment while a change is on
    // its way; the outer bounds are only placed when both are normal.
    constexpr auto placed = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    if (windowState() & placed)
        return false;
    const QWindow* window = windowHandle();
    return !window || !(window->windowStates() & placed);
}

void TForm::SettlePlacement()
{
    if (!placementPending_ || !isVisible() || !InNormalState())
        return;
    const QMargins m = FrameMargins();
    if (m.isNull())
        return;
    if (geometry().marginsAdded(m) == placement_) {
        placementPending_ = false;
        return;
    }
    // Applied again for each frame the window system tells. A report of an earlier request may
    // still come in after the last one was made, so the same frame gets a few more tries, and no
    // more: no tug of war with a window manager that places the window otherwise.
    if (m == placedWith_ && sameFrameRetries_ >= MaxSameFrameRetries)
        return;
    if (m == placedWith_)
        ++sameFrameRetries_;
    settling_ = true;
    ApplyPlacement();
    settling_ = false;
}

// Until the window is first shown, Qt has not laid out the client area inside it.
int TForm::ClientWidth() const { return isVisible() ? viewport()->width() : width(); }
int TForm::ClientHeight() const { return isVisible() ? viewport()->height() : height(); }

void TForm::SetClientSize(int width, int height)
{
    // Kept until the window is first shown, when the frame around it is known.
    clientSize_ = QSize(std::max(0, width), std::max(0, height));
    ApplyPlacement();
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
    if (!shownOnce_) {
        // Where the platform knows the frame as soon as the native window exists, the outer
        // bounds (also those a maximized window is restored to) come out right at once; a window
        // manager tells it only later, and SettlePlacement applies them again then.
        create();
        ApplyPlacement();
    }
    if (!shownOnce_ && position_ == TPosition::poScreenCenter) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect whole = screen ? screen->geometry() : QRect();
        placement_.moveTo(whole.x() + CentredOffset(whole.width(), placement_.width()),
                          whole.y() + CentredOffset(whole.height(), placement_.height()));
        ApplyPlacement();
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

void TForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

void TForm::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    clientSize_ = QSize();
    if (activeControl_ && activeControl_->CanFocus())
        activeControl_->Widget()->setFocus(Qt::ActiveWindowFocusReason);
    else
        KeyboardRules::SelectNext(*this, true, true);
}

void TForm::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // Restored from maximized: take the recorded outer bounds, measured with the frame as it is now
    // (the window system may have kept the client size alone, or the size before the frame was known).
    // Under a window manager that draws a maximized window without its borders the frame may
    // still be the maximized one here; the window manager's report of the new frame follows.
    if (normal && (old & Qt::WindowMaximized))
        ApplyPlacement();
}

void TForm::moveEvent(QMoveEvent* event)
{
    QAbstractScrollArea::moveEvent(event);
    SettlePlacement();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SettlePlacement();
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
    else if (name == u"Left"_s) SetBounds(context.Int(name, value), placement_.y(), placement_.width(), placement_.height());
    else if (name == u"Top"_s) SetBounds(placement_.x(), context.Int(name, value), placement_.width(), placement_.height());
    else if (name == u"Width"_s) SetBounds(placement_.x(), placement_.y(), context.Int(name, value), placement_.height());
    else if (name == u"Height"_s) SetBounds(placement_.x(), placement_.y(), placement_.width(), context.Int(name, value));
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
