// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// picture_probe: a process of its own in which nothing has yet read a picture. It starts the
// application as the program does (the icon), makes both windows from their layouts (the splash
// picture, the close glyph) and reads each stored picture once more, then writes what it found,
// one line each on standard output:
//
//   picture PATH WIDTHxHEIGHT    each stored picture as read here (0x0: not readable)
//   plugin PATH                  each image plug-in loaded in this process by then
//
// Test use only.
#include "platform/Application.h"
#include "platform/Image.h"
#include "forms/UnitSplash.h"
#include "forms/UnitTrocelo.h"

#include <QByteArrayList>
#include <QFile>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 1)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argv[0]);
    {
        const std::unique_ptr<TSplashForm> splash(TForm::Create<TSplashForm>(Application));
        const std::unique_ptr<TFormTrocelo> story(TForm::Create<TFormTrocelo>(Application));
    }
    struct Stored {
        const char* path;
        const char* format;
    };
    for (const Stored& s : {Stored{":/pictures/splash.bmp", nullptr}, Stored{":/platform/close-glyph.xpm", nullptr},
                            Stored{":/MAINICON", "png"}}) {
        const QImage picture = ReadStoredPicture(QString::fromLatin1(s.path), s.format);
        std::printf("picture %s %dx%d\n", s.path, picture.width(), picture.height());
    }
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 1;
    QByteArrayList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray path = line.mid(line.indexOf('/'));
        if (line.contains("/imageformats/") && !plugins.contains(path))
            plugins << path;
    }
    for (const QByteArray& path : plugins)
        std::printf("plugin %s\n", path.constData());
    return 0;
}
