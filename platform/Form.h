// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "ClassInfo.h"
#include "Control.h"
#include "Placement.h"
#include "WindowFrame.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <QFlags>
#include <QRect>
#include <QSize>
#include <algorithm>

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TFormBorderStyle { bsSizeable, bsNone };
enum class TPosition { poDesigned, poScreenCenter };
enum class TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = QFlags<TBorderIcon>;
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorderIcons)

// A window read from its stored layout. `Left`, `Top`, `Width` and `Height` are its outer bounds
// (frame and caption bar included); its controls stand on the client area, which scrolls by
// itself whenever a control reaches past it.
class TForm : public QAbstractScrollArea, public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Creates a window of class T and reads its layout (":/layouts/<class name>.json"), as the
    // layout reader does it (LayoutReader.h).
    template <class T>
    static T* Create(TComponent* owner);
    // The window is what its layout makes it.
    void LayoutRead();

    QString Caption() const override;
    void SetCaption(const QString& caption);

    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetBounds(int left, int top, int width, int height) override;

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    // The boxes of the caption bar; a window without a border has no caption bar to show them.
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    QColor Color() const;
    void SetColor(const QColor& color);

    // The density and the text height the layout was made at.
    int PixelsPerInch() const { return pixelsPerInch_; }
    int LayoutTextHeight() const { return textHeight_; }

    TControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TControl* control) { activeControl_ = control; }

    void Show();
    void Hide();
    // Paints the window now: once it returns the window is on the screen, fully drawn.
    void Update();
    // Asks the window to close; the main window's closing ends the application.
    void Close();

    TForm* AsForm() const override { return const_cast<TForm*>(this); }
    QWidget* ClientWidget() const override;
    QRect AlignRect() const override { return {0, 0, ClientWidth(), ClientHeight()}; }
    void ChildBoundsChanged(TControl* child) override;
    bool ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context) override;

    // The outer bounds the program gives the window when it shows it, from the primary monitor's
    // corner; restored from maximized it takes them again, unless the user has moved or resized
    // it since.
    QRect RestoreBounds() const { return placement_.Bounds(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void UpdateScrollRange();
    void RenderGlyphsAhead() const;
    // The placement (FormPlacement.cpp).
    void WatchFrame();
    void Place(const std::optional<WindowPlacement::Request>& request);
    void FrameTold();
    void HoldOneSize();
    bool InNormalState() const;
    QRect OuterBounds() const;
    QRect OuterOnDesktop() const;
    void AwaitSettling();
    void ApplyWindowFlags();
    QMargins FrameMargins() const;

    WindowPlacement placement_;
    WindowFrame frame_{*this};
    // How long the window system's reports must have stopped before a restored window's bounds
    // are judged.
    static constexpr int SettlingTime = 200;
    QTimer* settling_ = nullptr;
    TWindowState windowState_ = TWindowState::wsNormal;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ = TBorderIcon::biSystemMenu | TBorderIcon::biMinimize | TBorderIcon::biMaximize;
    TPosition position_ = TPosition::poDesigned;
    int pixelsPerInch_ = 0;
    int textHeight_ = 0;
    TControl* activeControl_ = nullptr;
    bool shownOnce_ = false;
    bool updatingRange_ = false;
    bool rangeDirty_ = false;

};
