#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSize>

#include <memory>
#include <vector>

namespace tovrinel::bench {

// A paint device that keeps the painter calls made on it (paths, images and text, with the
// painter state of each), to be replayed on another painter as plain QPainter calls: the
// same pixels with nothing but the painter's own work. Pictures are kept by reference, not
// encoded, so replaying costs what drawing them directly does.
class RecordedCalls : public QPaintDevice {
public:
    // Of that many pixels, at the device pixel ratio.
    explicit RecordedCalls(QSize size, double ratio = 1);
    ~RecordedCalls() override;

    QPaintEngine* paintEngine() const override;
    void replay(QPainter& painter) const;

    struct Call;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size_;
    double ratio_;
    std::unique_ptr<Engine> engine_;
};

} // namespace tovrinel::bench
