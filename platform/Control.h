// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"
#include "Events.h"
#include "Font.h"

#include <QFlags>
#include <QRect>
#include <functional>
#include <vector>

class QJsonValue;
class QMouseEvent;
class QWidget;
class TForm;
class TWinControl;
class LayoutContext;

// Where a control keeps itself within its parent's client area: nowhere in particular, against
// one of its edges (keeping its own height against the top or the bottom, its own width against
// the left or the right), or filling what the others leave.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// What every control has: a place on its parent, an enabled and a visible flag, a font, a tab
// order and its events. The control's Qt widget does the work; `Left` and `Top` are measured from
// the parent's client area.
class TControl : public TComponent {
public:
    TControl(TComponent* owner, QWidget* widget);
    ~TControl() override;

    QWidget* Widget() const { return widget_; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    virtual int Left() const;
    virtual int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int left, int top, int width, int height);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

    // The control's own font, or its parent's while it inherits it.
    TFont Font() const;
    virtual void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

    // A windowed control can hold the keyboard focus; a graphic one (a label) never does.
    virtual bool Windowed() const { return false; }
    // Visible and enabled, and so are all its parents up to the window.
    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

    // The window the control stands on.
    TForm* ParentForm() const;
    // The control itself where it is a window, null otherwise.
    virtual TForm* AsForm() const { return nullptr; }

    // The text the control shows as its caption; a control without one has an empty caption.
    virtual QString Caption() const { return {}; }

    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;

    // Reads one property of a stored layout; returns false for a name the control does not have.
    virtual bool ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context);
    // Fits the control to a new ratio of text heights (the layout reader's scaling step).
    virtual void ChangeScale(int m, int d);
    // True while the control's layout is being read: its properties come one at a time, and what
    // depends on several of them (a label's size on its caption and font) waits for Loaded.
    bool Loading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }
    // Called when the layout has been read and scaled, once the control is no longer loading.
    virtual void Loaded() {}

protected:
    virtual void FontChanged() {}

private:
    friend class TWinControl;
    friend class MouseMoveRoute;
    // Hands a mouse move over the enabled control to OnMouseMove, before Qt's own handling of it.
    void DoMouseMove(QMouseEvent* event);
    void ApplyFont();

    QWidget* widget_;
    TWinControl* parent_ = nullptr;
    TFont font_;
    TAlign align_ = TAlign::alNone;
    bool parentFont_ = true;
    int tabOrder_ = -1;
    bool tabStop_ = false;
    bool loading_ = false;
};

// A control that holds others: the window and the panels.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;

    // The widget the children are placed on.
    virtual QWidget* ClientWidget() const { return Widget(); }
    bool Windowed() const override { return true; }
    void SetBounds(int left, int top, int width, int height) override;

    const std::vector<TControl*>& Controls() const { return controls_; }

    // The order a walk over the controls takes on each parent: that of their creation, or their
    // tab order (stable, so equal tab orders keep the order of creation).
    enum class TWalkOrder { Creation, Tab };
    // Visits every control on this one, depth first, each before the controls it holds, until
    // `visit` returns true; gives that control back, or null when none did.
    TControl* FindControl(const std::function<bool(TControl*)>& visit, TWalkOrder order = TWalkOrder::Creation) const;
    // Visits every control on this one, in the same order.
    void ForEachControl(const std::function<void(TControl*)>& visit, TWalkOrder order = TWalkOrder::Creation) const;
    // A child was moved or resized.
    virtual void ChildBoundsChanged(TControl*) {}

    // The part of the client area that aligned children share.
    virtual QRect AlignRect() const;
    // Places the aligned children: first those aligned to the top, then to the bottom, each at
    // the full width and its own height, stacked from that edge inwards; then those aligned to
    // the left, then to the right, at the height the first have left and their own width; last
    // the one aligned to the client takes what is left. Children of one alignment go in creation
    // order. A control whose layout is being read aligns nothing until it has been read and
    // scaled.
    void AlignControls();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};
