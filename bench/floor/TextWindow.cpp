// The floor for the island's memory: a bare Qt process that shows a borderless, translucent
// 380 x 152 window at the top centre of the primary screen, as the island does, and draws a
// few lines of text in it with the system font; then it rests in its event loop.
#include "bench/floor/TopCentre.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class TextWindow : public QWidget {
public:
    TextWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(380, 152);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(12, 26, -12, -10), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("Music  System  Calendar  Apps\nNo media playing\nPlay a track in your music player"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TextWindow window;
    showAtTopCentre(window);
    return app.exec();
}
