/*
 * Answers icon requests from a map keyed by name and pixel size. On a miss, icon() calls load(),
 * which takes an absolute path as it is or asks the theme for a file, checks and reads that file,
 * and decodes it to fit. A failure before decoding passes through refused(), which reports the
 * reason and yields null.
 */
#include "platform/xdg/ThemeIcons.h"

#include "platform/Diagnostics.h"
#include "platform/linux/SmallFile.h"
#include "platform/qt/QtImageDecoder.h"

#include <QGuiApplication>
#include <QIcon>

#include <sys/stat.h>

namespace tovrinel {

ThemeIcons::ThemeIcons(IconTheme theme)
    : theme_(std::move(theme))
{
}

std::shared_ptr<ThemeIcons> ThemeIcons::ofTheDesktop()
{
    // QIcon::themeName() is asked only with a Gui application running; otherwise the empty name
    // leads to hicolor.
    const auto name = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QIcon::themeName() : QString();
    return std::make_shared<ThemeIcons>(IconTheme(name.isEmpty() ? std::string("hicolor") : name.toStdString(), IconTheme::standardFolders()));
}

ImagePtr ThemeIcons::icon(const std::string& icon, int pixelSize)
{
    if (icon.empty() || pixelSize <= 0)
        return nullptr;
    const auto key = std::pair(icon, pixelSize);
    // A stored null counts as known too, so an icon that failed is not searched for again at that
    // size.
    if (const auto known = known_.find(key); known != known_.end())
        return known->second;
    auto image = load(icon, pixelSize);
    known_.emplace(key, image);
    return image;
}

namespace {

ImagePtr refused(const std::string& icon, int pixelSize, const QString& why)
{
    Diagnostics::report(xdgLog, "icon", [&] { return QStringLiteral("icon %1 at %2 px not shown: %3").arg(Diagnostics::outside(icon)).arg(pixelSize).arg(why); });
    return nullptr;
}

} // namespace

ImagePtr ThemeIcons::load(const std::string& icon, int pixelSize)
{
    // front() needs a non-empty name, which icon() has checked.
    const auto file = icon.front() == '/' ? std::optional<std::filesystem::path>(icon) : theme_.find(icon, pixelSize);
    // An absolute path never ends here, so lastSearched() belongs to the find() just made.
    if (!file)
        return refused(icon, pixelSize, QStringLiteral("in none of the %1 themes searched").arg(theme_.lastSearched().size()));
    // What the path is, before anything opens it: a FIFO would block the reader for good.
    struct stat info {};
    if (::stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode) || std::size_t(info.st_size) > largestFile)
        return refused(icon, pixelSize, QStringLiteral("%1 is no regular file of at most %2 bytes").arg(Diagnostics::outside(file->string())).arg(largestFile));
    const auto bytes = readSmallFile(*file, largestFile);
    if (!bytes)
        return refused(icon, pixelSize, QStringLiteral("%1 cannot be read").arg(Diagnostics::outside(file->string())));
    QtImageDecoder decoder(pixelSize, QtImageDecoder::Scaling::fit);
    return decoder.decode({ reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() });
}

} // namespace tovrinel
