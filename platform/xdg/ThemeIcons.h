#pragma once

#include "core/records/Image.h"
#include "core/support/WeakHandle.h"
#include "platform/xdg/IconTheme.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace tovrinel {

class DecodingWorker;

// Desktop entries' icons (an icon theme name, or an absolute file path) as pictures that fit
// pixelSize × pixelSize, found by the icon theme rules and decoded with Qt's image readers,
// SVG through Qt's SVG plugin. A path is opened only when it is a regular file of a sane
// size. The lookup and the decoding happen on the decoding worker thread: icon() answers at
// once, nothing while the icon is on its way, and the answer, a picture or none, once it has
// been published on the main thread (onDecoded says when). Every answer is kept until
// forget(): a refresh asks for the same few icons each time.
class ThemeIcons {
public:
    explicit ThemeIcons(IconTheme theme);
    ~ThemeIcons();
    ThemeIcons(const ThemeIcons&) = delete;
    ThemeIcons& operator=(const ThemeIcons&) = delete;
    // The icons of the desktop's own theme (hicolor where it names none), from the standard
    // folders.
    static std::shared_ptr<ThemeIcons> ofTheDesktop();

    ImagePtr icon(const std::string& icon, int pixelSize);
    // Themes or entries changed: look everything up again when asked.
    void forget();
    // Called on the main thread whenever an answer is published.
    void setOnDecoded(std::function<void()> onDecoded) { onDecoded_ = std::move(onDecoded); }
    // Whether every icon asked for is answered: for tests and one-shot readers.
    bool isIdle() const { return pending_.empty(); }

    // No icon file comes near this.
    static constexpr std::size_t largestFile = 4 * 1024 * 1024;

private:
    using Key = std::pair<std::string, int>;
    static ImagePtr load(IconTheme& theme, const std::string& icon, int pixelSize);
    void publish(const Key& key, std::uint64_t generation, ImagePtr image);

    std::shared_ptr<IconTheme> theme_; // touched on the worker thread only
    std::shared_ptr<DecodingWorker> thread_;
    std::map<Key, ImagePtr> known_;
    std::set<Key> pending_;
    std::uint64_t generation_ = 0; // of forget(), so that answers from before it are dropped
    std::function<void()> onDecoded_;
    WeakAnchor<ThemeIcons> anchor_ { this };
};

} // namespace tovrinel
