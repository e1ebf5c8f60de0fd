// The floor for the island's whole-process figures: a bare Qt process that makes a
// borderless, translucent 380 x 152 window, places it at the top centre of the primary
// screen, writes one line and shows it, as the island does before its first frame; then it
// sleeps in its event loop, as the toolkit does at rest.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    QTimer::singleShot(0, &app, [&] {
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setFixedSize(380, 152);
        const QRect area = QGuiApplication::primaryScreen()->geometry();
        window.move(area.center().x() - 190, area.top());
        std::printf("placed\n");
        std::fflush(stdout);
        window.show();
    });
    return app.exec();
}
