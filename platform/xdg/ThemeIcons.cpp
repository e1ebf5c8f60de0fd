#include "platform/xdg/ThemeIcons.h"

#include "platform/Diagnostics.h"
#include "platform/linux/SmallFile.h"
#include "platform/qt/DecodingWorker.h"
#include "platform/qt/QtImageDecoder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaObject>

#include <sys/stat.h>

namespace tovrinel {

ThemeIcons::ThemeIcons(IconTheme theme)
    : theme_(std::make_shared<IconTheme>(std::move(theme)))
    , thread_(DecodingWorker::shared())
{
}

ThemeIcons::~ThemeIcons() = default;

std::shared_ptr<ThemeIcons> ThemeIcons::ofTheDesktop()
{
    const auto name = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QIcon::themeName() : QString();
    return std::make_shared<ThemeIcons>(IconTheme(name.isEmpty() ? std::string("hicolor") : name.toStdString(), IconTheme::standardFolders()));
}

ImagePtr ThemeIcons::icon(const std::string& icon, int pixelSize)
{
    if (icon.empty() || pixelSize <= 0)
        return nullptr;
    const auto key = Key(icon, pixelSize);
    if (const auto known = known_.find(key); known != known_.end())
        return known->second;
    auto* application = QCoreApplication::instance();
    if (!application || !pending_.insert(key).second)
        return nullptr; // no thread to answer on, or on its way
    thread_->run([theme = theme_, key, generation = generation_, self = anchor_.handle(), application] {
        auto image = load(*theme, key.first, key.second);
        QMetaObject::invokeMethod(application, [self, key, generation, image] {
            if (auto* icons = self.lock())
                icons->publish(key, generation, image);
        }, Qt::QueuedConnection);
    });
    return nullptr;
}

namespace {

ImagePtr refused(const std::string& icon, int pixelSize, const QString& why)
{
    Diagnostics::report(xdgLog, "icon", [&] { return QStringLiteral("icon %1 at %2 px not shown: %3").arg(Diagnostics::outside(icon)).arg(pixelSize).arg(why); });
    return nullptr;
}

} // namespace

void ThemeIcons::forget()
{
    known_.clear();
    pending_.clear();
    ++generation_;
}

void ThemeIcons::publish(const Key& key, std::uint64_t generation, ImagePtr image)
{
    if (generation != generation_)
        return;
    pending_.erase(key);
    known_.emplace(key, std::move(image));
    if (onDecoded_)
        onDecoded_();
}

ImagePtr ThemeIcons::load(IconTheme& theme, const std::string& icon, int pixelSize)
{
    const auto file = icon.front() == '/' ? std::optional<std::filesystem::path>(icon) : theme.find(icon, pixelSize);
    if (!file)
        return refused(icon, pixelSize, QStringLiteral("in none of the %1 themes searched").arg(theme.lastSearched().size()));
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
