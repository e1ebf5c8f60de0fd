// The floor for the island's whole-process figures: a bare Qt process that makes a
// borderless, translucent 380 x 152 window, places it at the top centre of the primary
// screen, writes one line and shows it, as the island does before its first frame; then it
// sleeps in its event loop, as the toolkit does at rest.
#include "bench/floor/TopCentre.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setFixedSize(380, 152);
    showAtTopCentre(window);
    return app.exec();
}
