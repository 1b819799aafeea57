// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The least a Qt program can do to put a window on the screen, the baselines of the start-up
// benchmark:
//
//   bench_bare_window              one frameless 484x188 window with one label, centred, as the
//                                  splash is
//   bench_bare_window --maximized  one framed window with one label, shown maximized, as the story
//                                  window is: the same pixel area, for the memory comparison
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[])
{
    const bool maximized = argc > 1 && std::strcmp(argv[1], "--maximized") == 0;
    int qtArgc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication application(qtArgc, args);

    QWidget window(nullptr, maximized ? Qt::WindowFlags() : Qt::FramelessWindowHint);
    window.setWindowTitle(maximized ? "BareMaximized" : "BareWindow");
    window.resize(484, 188);
    QLabel label("Trocelo em vandrim", &window);
    label.move(157, 56);
    if (maximized) {
        window.showMaximized();
        return application.exec();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect whole = screen->geometry();
        window.move((whole.width() - window.width()) / 2, (whole.height() - window.height()) / 2);
    }
    window.show();
    return application.exec();
}
