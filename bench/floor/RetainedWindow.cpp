// The retained floor for the island in motion: the bare window of the floor beside it, which
// opens and closes an island-shaped picture every 0.7 s on its own. The picture (the open
// island: black, rounded, with a row of labels) is drawn once at the screen's pixels; each
// frame, at 60 a second while it moves, composites it at the size of the moment and repaints
// only what the old and the new size cover.
#include "bench/floor/TopCentre.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr double idleWidth = 168.0 / 380, idleHeight = 34.0 / 152;
constexpr int turnMilliseconds = 700;
constexpr double motionSeconds = 0.58; // as long as the island's springs take

class RetainedWindow : public QWidget {
public:
    RetainedWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(380, 152);
        frames_.setTimerType(Qt::PreciseTimer);
        frames_.setInterval(1000 / 60);
        connect(&frames_, &QTimer::timeout, this, [this] { step(); });
        connect(&turns_, &QTimer::timeout, this, [this] {
            opening_ = !opening_;
            from_ = scale_;
            clock_.start();
            frames_.start();
        });
        turns_.start(turnMilliseconds);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture_.isNull())
            draw();
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(shape(), picture_);
    }

private:
    QRectF shape() const { return { 190 - 190 * scale_.first, 0, 380 * scale_.first, 152 * scale_.second }; }

    void draw()
    {
        const double ratio = devicePixelRatioF();
        picture_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        QPainter painter(&picture_);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        QPainterPath island;
        island.addRoundedRect(QRectF(0, -22, 380, 174), 22, 22);
        painter.fillPath(island, Qt::black);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Inter"), 11, QFont::DemiBold));
        painter.drawText(QRectF(12, 26, 356, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Music    System    Calendar    Apps"));
        painter.drawText(QRectF(76, 70, 280, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("No media playing"));
    }

    void step()
    {
        const QRect before = shape().toAlignedRect();
        const double t = std::min(1.0, clock_.elapsed() / 1000.0 / motionSeconds);
        const double eased = 1 - std::pow(1 - t, 3);
        const std::pair<double, double> to = opening_ ? std::pair { 1.0, 1.0 } : std::pair { idleWidth, idleHeight };
        scale_ = { from_.first + (to.first - from_.first) * eased, from_.second + (to.second - from_.second) * eased };
        if (t >= 1)
            frames_.stop();
        update(QRegion(before).united(shape().toAlignedRect()));
    }

    QImage picture_;
    QTimer frames_, turns_;
    QElapsedTimer clock_;
    bool opening_ = false;
    std::pair<double, double> scale_ { idleWidth, idleHeight }, from_ = scale_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RetainedWindow window;
    showAtTopCentre(window);
    return app.exec();
}
