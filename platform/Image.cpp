// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Image.h"

#include "LayoutContext.h"

#include <QFileInfo>
#include <QImageReader>
#include <QJsonValue>
#include <QPainter>

using namespace Qt::StringLiterals;

// Loads a stored picture, keeps it beside a pixmap made for painting, and sets it from a layout's
// properties. ReadProperty lets a path through only if it is a resource path that decodes, then
// hands the image to SetPicture, which replaces both copies together; paintEvent draws from the
// pixmap alone. A `format` passed to the reader wins over the name's suffix, and since detection
// is off, content of another type gives a null image.
QImage ReadStoredPicture(const QString& path, const char* format)
{
    QImageReader reader(path, format ? QByteArray(format) : QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

TImage::TImage(TComponent* owner) : QWidget(nullptr), TControl(owner, this)
{
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    shown_ = QPixmap::fromImage(picture);
    update();
}

void TImage::SetCenter(bool center)
{
    center_ = center;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (shown_.isNull())
        return;
    QPainter p(this);
    // Centring a picture 131 wide in a control 100 wide starts it at -31 / 2 = -15, so 15 pixels
    // are cut on the left and 16 on the right.
    p.drawPixmap(center_ ? CentredOrigin(size(), shown_.size()) : QPoint(0, 0), shown_);
}

bool TImage::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == u"Picture"_s) {
        // Only a picture stored with the program: a layout does not reach into the file system.
        const QString path = context.String(name, value);
        if (!path.startsWith(QStringLiteral(":/")))
            context.BadValue(name, value);
        const QImage picture = ReadStoredPicture(path);
        if (picture.isNull())
            context.Fail(QStringLiteral("Picture names %1, where no readable picture is stored").arg(path));
        SetPicture(picture);
    } else if (name == u"Center"_s) SetCenter(context.Bool(name, value));
    else return TControl::ReadProperty(name, value, context);
    return true;
}
