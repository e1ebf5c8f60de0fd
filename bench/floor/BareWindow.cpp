// The floor for the island's start-up: a bare Qt process that makes a borderless,
// translucent 380 x 152 window, places it at the top centre of the primary screen, writes one
// line and shows it, as the island does before its first frame; nothing else.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    QTimer::singleShot(0, &app, [&window] {
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setFixedSize(380, 152);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window.move(screen.center().x() - 190, screen.top());
        std::printf("placed\n");
        std::fflush(stdout);
        window.show();
    });
    return app.exec();
}
