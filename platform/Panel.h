#pragma once

#include "Control.h"

#include <QWidget>

enum class TAlign { alNone, alClient, alLeft };

// A raised panel: a one-pixel outer bevel on the face colour; it holds other controls and is no
// tab stop, though the arrow keys can bring the focus to it.
class TPanel : public QWidget, public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    // The inside of the bevel, where aligned children go.
    QRect InnerRect() const;

    bool ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context) override;
    void Loaded() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void AlignToParent();
    TAlign align_ = TAlign::alNone;
    int bevelWidth_ = 1;
};
