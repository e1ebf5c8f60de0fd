/*
 * Gives benchmarks that paint a GUI application without a display, an image to paint into, and two
 * ways to compare the painted results. The application comes first, since painting text or widgets
 * depends on it; it is made once and then lives as long as the process. Both comparisons walk two
 * images pixel by pixel over the raw 32-bit values, one giving the worst channel difference and
 * the other the share of pixels beyond a tolerance.
 */
#include "bench/OffscreenGui.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>

namespace tovrinel::bench {

bool guiApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    // Only for this process's platform: the programs other benchmarks start must not inherit it.
    const QByteArray previous = qgetenv("QT_QPA_PLATFORM");
    // Asked separately because qgetenv gives an empty array both for an unset variable and for one
    // set to nothing, and the two are restored differently.
    const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "tovrinel_bench";
    static char* argv[] = { name, nullptr };
    // Never destroyed: tearing Qt down among static destructors is not safe.
    static const auto* app = new QApplication(argc, argv);
    // Restored only after the constructor, which is where Qt reads the variable to choose its
    // platform.
    if (wasSet)
        qputenv("QT_QPA_PLATFORM", previous);
    else
        qunsetenv("QT_QPA_PLATFORM");
    return app != nullptr;
}

QImage frameImage()
{
    // 380 × 152 points at ratio 2 give 760 × 304 pixels. They start uninitialised, so the caller
    // must fill the image before blending onto it.
    QImage image((islandCanvas * islandDevicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(islandDevicePixelRatio);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    // The loops take their bounds from a alone, so b must be at least as large, and both must hold
    // 32-bit pixels.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({ largest, std::abs(qAlpha(p[x]) - qAlpha(q[x])), std::abs(qRed(p[x]) - qRed(q[x])),
                std::abs(qGreen(p[x]) - qGreen(q[x])), std::abs(qBlue(p[x]) - qBlue(q[x])) });
        }
    }
    return largest;
}

double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    std::size_t differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // The comparison adds 1 or 0 per pixel, judged by its worst channel. With a tolerance
            // of 2, a difference of 2 does not count and one of 3 does.
            differing += std::max({ std::abs(qAlpha(p[x]) - qAlpha(q[x])), std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                             std::abs(qBlue(p[x]) - qBlue(q[x])) })
                > tolerance;
        }
    }
    return a.width() * a.height() > 0 ? double(differing) / (double(a.width()) * a.height()) : 0;
}

} // namespace tovrinel::bench
