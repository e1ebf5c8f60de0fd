// The floor for the island's whole-process figures: a bare Qt process that makes a
// borderless, translucent 380 x 152 window, places it at the top centre of the primary
// screen, writes one line and shows it, as the island does before its first frame. With
// --frame-timer it also runs a precise timer at the screen's refresh rate (60 to 120 Hz),
// as the island's display link does, and does nothing on it.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool frameTimer = argc > 1 && std::strcmp(argv[1], "--frame-timer") == 0;
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    QTimer frames;
    QTimer::singleShot(0, &app, [&] {
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setFixedSize(380, 152);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        window.move(area.center().x() - 190, area.top());
        std::printf("placed\n");
        std::fflush(stdout);
        window.show();
        if (frameTimer) {
            const double rate = std::clamp(screen->refreshRate(), 60.0, 120.0);
            frames.setTimerType(Qt::PreciseTimer);
            frames.start(int(1000 / rate));
        }
    });
    return app.exec();
}
