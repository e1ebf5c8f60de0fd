/*
 * Draws an icon through QIcon, from a file or the current theme, as an Image.
 */
#include "platform/xdg/ThemeIcon.h"

#include "platform/qt/QtImage.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace tovrinel {

ImagePtr themeIcon(const std::string& icon, int pixelSize)
{
    if (icon.empty() || pixelSize <= 0 || !QGuiApplication::instance())
        return nullptr;
    const auto name = QString::fromStdString(icon);
    const QIcon found = name.startsWith('/') ? QIcon(name) : QIcon::fromTheme(name);
    if (found.isNull())
        return nullptr;
    // With a ratio of 1.0, 32 asks for at most 32 × 32 actual pixels.
    return imageFromQImage(found.pixmap(QSize(pixelSize, pixelSize), 1.0).toImage());
}

} // namespace tovrinel
