// The least a Qt program can do to put a splash-sized window on the screen: one frameless
// 484x188 window with one label, centred, shown, and the event loop. The start-up benchmark
// measures trocelo against it.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int, char* argv[])
{
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication application(argc, args);

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle("BareWindow");
    window.resize(484, 188);
    QLabel label("Trocelo em vandrim", &window);
    label.move(157, 56);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect whole = screen->geometry();
        window.move((whole.width() - window.width()) / 2, (whole.height() - window.height()) / 2);
    }
    window.show();
    return application.exec();
}
