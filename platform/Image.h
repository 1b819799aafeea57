// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Control.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

// A picture stored with the program, read with Qt's own decoder for the type its name ends in, or
// for `format` where the name has no suffix. Qt would otherwise load every image plug-in to ask
// whether it knows the type, a millisecond or two before the first window can show.
QImage ReadStoredPicture(const QString& path, const char* format = nullptr);

// A picture stored with the program, drawn unscaled: at the top-left corner, or centred in the
// control (and so cut at the sides where it is the larger one). Where the picture does not cover
// the control, the parent shows through. The picture keeps the form it was stored in; what is
// drawn is a copy made once in the screen's own format, so that no paint converts it again.
class TImage : public QWidget, public TControl {
public:
    explicit TImage(TComponent* owner);

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    bool Center() const { return center_; }
    void SetCenter(bool center);

    // Where the picture's top-left corner goes when it is centred in an area: each side's
    // difference halved, truncated toward zero.
    static constexpr QPoint CentredOrigin(QSize area, QSize picture)
    {
        return {(area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2};
    }

    bool ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QPixmap shown_;
    bool center_ = false;
};
