// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Control.h"

#include "ErrorBox.h"
#include "LayoutContext.h"
#include "Scaling.h"

#include <QJsonValue>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

// Every control's mouse moves come this one way to its OnMouseMove: an event filter on its widget,
// so no control class has to override Qt's handler. A disabled widget gets no mouse events from
// Qt (they go to its parent), and none from here either.
class MouseMoveRoute : public QObject {
public:
    static MouseMoveRoute& Instance()
    {
        static MouseMoveRoute route;
        return route;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isEnabled())
                if (auto* control = dynamic_cast<TControl*>(widget))
                    control->DoMouseMove(static_cast<QMouseEvent*>(event));
        }
        return false;
    }
};

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget)
{
    widget_->setMouseTracking(true);
    widget_->installEventFilter(&MouseMoveRoute::Instance());
}

TControl::~TControl()
{
    // A control freed before its parent leaves the parent's list, so that nothing reaches it there.
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent_ == parent)
        return;
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        widget_->setParent(parent_->ClientWidget());
        // A control read from a layout takes its bounds from the layout. Shown unsized, Qt would
        // first size it to its content, in a font that is not yet its own: for a label, a font
        // engine loaded for nothing.
        if (Loading())
            widget_->setAttribute(Qt::WA_Resized);
        widget_->show();
    }
    ApplyFont();
}

TWinControl::~TWinControl()
{
    // Qt deletes the child widgets after this part of the parent is gone.
    for (TControl* child : controls_)
        child->parent_ = nullptr;
}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (parent_)
        parent_->ChildBoundsChanged(this);
}

void TControl::SetAlign(TAlign align)
{
    align_ = align;
    if (parent_)
        parent_->AlignControls();
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    AlignControls();
}

QRect TWinControl::AlignRect() const { return ClientWidget()->rect(); }

void TWinControl::AlignControls()
{
    if (Loading())
        return;
    const QRect area = AlignRect();
    // What the controls aligned so far have left, its right and bottom edges exclusive.
    int left = area.left();
    int top = area.top();
    int right = left + area.width();
    int bottom = top + area.height();
    const auto place = [this](TAlign align, const auto& bounds) {
        for (TControl* c : controls_)
            if (c->align_ == align && c->Visible())
                bounds(c, c->Width(), c->Height());
    };
    place(TAlign::alTop, [&](TControl* c, int, int height) {
        c->SetBounds(left, top, right - left, height);
        top += height;
    });
    place(TAlign::alBottom, [&](TControl* c, int, int height) {
        bottom -= height;
        c->SetBounds(left, bottom, right - left, height);
    });
    place(TAlign::alLeft, [&](TControl* c, int width, int) {
        c->SetBounds(left, top, width, bottom - top);
        left += width;
    });
    place(TAlign::alRight, [&](TControl* c, int width, int) {
        right -= width;
        c->SetBounds(right, top, width, bottom - top);
    });
    place(TAlign::alClient, [&](TControl* c, int, int) { c->SetBounds(left, top, right - left, bottom - top); });
}

TControl* TWinControl::FindControl(const std::function<bool(TControl*)>& visit, TWalkOrder order) const
{
    std::vector<TControl*> children = controls_;
    if (order == TWalkOrder::Tab)
        std::stable_sort(children.begin(), children.end(),
                         [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl* c : children) {
        if (visit(c))
            return c;
        if (auto* holder = dynamic_cast<TWinControl*>(c))
            if (TControl* found = holder->FindControl(visit, order))
                return found;
    }
    return nullptr;
}

void TWinControl::ForEachControl(const std::function<void(TControl*)>& visit, TWalkOrder order) const
{
    FindControl([&visit](TControl* c) {
        visit(c);
        return false;
    }, order);
}

bool TControl::Enabled() const { return !widget_->testAttribute(Qt::WA_ForceDisabled); }

void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

bool TControl::Visible() const { return !widget_->isHidden(); }

void TControl::SetVisible(bool visible)
{
    widget_->setVisible(visible);
    if (parent_)
        parent_->ChildBoundsChanged(this);
}

TFont TControl::Font() const
{
    if (parentFont_ && parent_)
        return parent_->Font();
    return font_;
}

void TControl::SetFont(const TFont& font)
{
    font_ = font;
    parentFont_ = false;
    ApplyFont();
}

void TControl::SetParentFont(bool parentFont)
{
    // The layout reader applies ParentFont after Font: false there is what Font has made it already.
    if (!parentFont && !parentFont_)
        return;
    parentFont_ = parentFont;
    if (parentFont_ && parent_)
        font_ = parent_->Font();
    ApplyFont();
}

void TControl::ApplyFont()
{
    if (parentFont_) {
        // Nothing of its own: Qt propagates the parent's face and text colour. A widget that has
        // never been given either has nothing to reset.
        if (widget_->testAttribute(Qt::WA_SetFont))
            widget_->setFont(QFont());
        if (widget_->testAttribute(Qt::WA_SetPalette))
            widget_->setPalette(QPalette());
    } else {
        widget_->setFont(font_.ToQFont());
        // Only the text colours are the control's own; the face colour still comes from the parent,
        // and a disabled control keeps the greyed text of the classic look.
        QPalette text;
        for (auto group : {QPalette::Active, QPalette::Inactive})
            for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                text.setColor(group, role, font_.Color);
        widget_->setPalette(text);
    }
    FontChanged();
}

bool TControl::CanFocus() const
{
    const QWidget* window = widget_->window();
    return widget_->isVisibleTo(window) && widget_->isEnabledTo(window);
}

bool TControl::Focused() const { return widget_->hasFocus(); }

void TControl::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

TForm* TControl::ParentForm() const
{
    const TControl* control = this;
    while (control->parent_)
        control = control->parent_;
    return control->AsForm();
}

void TControl::DoMouseMove(QMouseEvent* event)
{
    if (!OnMouseMove)
        return;
    TShiftState shift;
    const auto mods = event->modifiers();
    if (mods & Qt::ShiftModifier) shift |= TShift::ssShift;
    if (mods & Qt::AltModifier) shift |= TShift::ssAlt;
    if (mods & Qt::ControlModifier) shift |= TShift::ssCtrl;
    const auto buttons = event->buttons();
    if (buttons & Qt::LeftButton) shift |= TShift::ssLeft;
    if (buttons & Qt::RightButton) shift |= TShift::ssRight;
    if (buttons & Qt::MiddleButton) shift |= TShift::ssMiddle;
    const QPoint pos = event->position().toPoint();
    ErrorBox::CallHandler([&] { OnMouseMove(this, shift, pos.x(), pos.y()); });
}

bool TControl::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == u"Left"_s) SetLeft(context.Int(name, value));
    else if (name == u"Top"_s) SetTop(context.Int(name, value));
    else if (name == u"Width"_s) SetWidth(context.Int(name, value));
    else if (name == u"Height"_s) SetHeight(context.Int(name, value));
    else if (name == u"Enabled"_s) SetEnabled(context.Bool(name, value));
    else if (name == u"Visible"_s) SetVisible(context.Bool(name, value));
    else if (name == u"TabOrder"_s) SetTabOrder(context.Int(name, value));
    else if (name == u"TabStop"_s) SetTabStop(context.Bool(name, value));
    else if (name == u"Font"_s) SetFont(context.Font(name, value));
    else if (name == u"ParentFont"_s) SetParentFont(context.Bool(name, value));
    else if (name == u"Align"_s)
        SetAlign(context.Enum<TAlign>(name, value, {{u"alNone", TAlign::alNone}, {u"alTop", TAlign::alTop},
                                                    {u"alBottom", TAlign::alBottom}, {u"alLeft", TAlign::alLeft},
                                                    {u"alRight", TAlign::alRight}, {u"alClient", TAlign::alClient}}));
    else if (name == u"OnClick"_s) OnClick = context.NotifyHandler(name, value);
    else if (name == u"OnMouseMove"_s) OnMouseMove = context.MouseMoveHandler(name, value);
    else return false;
    return true;
}

void TControl::ChangeScale(int m, int d)
{
    const auto r = Scaling::ScaleRect({Left(), Top(), Width(), Height()}, m, d);
    SetBounds(r.left, r.top, r.width, r.height);
    if (!parentFont_) {
        TFont scaled = font_;
        scaled.Height = Scaling::MulDiv(font_.Height, m, d);
        SetFont(scaled);
    }
}
