// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Form.h"

#include "Keyboard.h"
#include "LayoutContext.h"
#include "WindowFrame.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonValue>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

// The texts of the window's labels and buttons, drawn once into a scratch image of a window's
// opaque format (nothing of the window itself is painted). Qt keeps each glyph it renders with
// the font's engine, so the window's first paint then finds them all ready: rendering them is
// most of that paint's work.
void TForm::RenderGlyphsAhead() const
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    const auto draw = [&painter](const QWidget* widget, const QString& text) {
        if (!widget->isVisible() || text.isEmpty())
            return;
        painter.setFont(widget->font());
        painter.drawText(QPointF(), text);
    };
    for (const QLabel* label : findChildren<QLabel*>())
        draw(label, label->text());
    for (const QAbstractButton* button : findChildren<QAbstractButton*>())
        draw(button, button->text());
}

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
    WatchFrame();
}

TForm::~TForm() = default;

QString TForm::Caption() const { return windowTitle(); }
void TForm::SetCaption(const QString& caption) { setWindowTitle(caption); }

// Until the window is first shown, Qt has not laid out the client area inside it.
int TForm::ClientWidth() const { return isVisible() ? viewport()->width() : width(); }
int TForm::ClientHeight() const { return isVisible() ? viewport()->height() : height(); }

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

void TForm::Hide() { hide(); }

namespace {

// On Wayland a window shows once the compositor has put a frame of it on the screen, and a
// compositor may hold a new window back until its program has answered the configure sent as it
// maps (sway waits for that answer, or 200 ms). The frame callback the compositor sends then comes
// to the window as an update request. Until it has come, within a bound, the window system's events
// are served, and no user input. Nothing to wait for elsewhere: on X11 the server has the pixels
// once it has taken the requests.
void WaitUntilPresented(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != u"wayland"_s)
        return;
    struct Presented : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen = seen || event->type() == QEvent::UpdateRequest;
            return false;
        }
    } presented;
    window->installEventFilter(&presented);
    window->requestUpdate();
    const QDeadlineTimer bound(1000);
    QTimer tick;
    tick.start(50);
    while (!presented.seen && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    window->removeEventFilter(&presented);
}

} // namespace

void TForm::Update()
{
    if (!isVisible())
        return;
    // A window that is not yet exposed paints nowhere: let the window system map it first,
    // handling its own events but no user input, and its frame be mapped and hold all of it (what
    // is drawn before the frame is mapped, or outside it, is lost, and the exposures that follow
    // find the program in its wait). The wait sleeps until the window system says something; the
    // ticking timer only keeps it to its bound.
    //
    // Qt paints nothing while it waits: Qt takes the window's own map for its exposure, though the
    // frame around it may not be mapped yet, and the exposures that come with the frame's last
    // change may still be unhandled when the window system's answer says all of it shows. The
    // window is painted once, whole, after the wait.
    QWindow* window = windowHandle();
    const bool updating = updatesEnabled();
    setUpdatesEnabled(false);
    const QDeadlineTimer bound(5000);
    QTimer tick;
    tick.start(50);
    while (window && !(window->isExposed() && frame_.WhollyShown()) && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    tick.stop();
    // Updates allowed again mark the form and each of its controls for painting (a repaint of the
    // form alone would paint nothing, covered as it is by its opaque client area): all are painted
    // now, in one pass, and on the screen once the window system has taken every request so far.
    setUpdatesEnabled(updating);
    repaint();
    QGuiApplication::sync();
    WaitUntilPresented(window);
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
