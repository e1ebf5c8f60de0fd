#pragma once

#include "core/records/Image.h"
#include "platform/xdg/IconTheme.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tovrinel {

// Desktop entries' icons (an icon theme name, or an absolute file path) as pictures that fit
// pixelSize × pixelSize, found by the icon theme rules and decoded with Qt's image readers,
// SVG through Qt's SVG plugin. A path is opened only when it is a regular file of a sane
// size. Every answer, a picture or none, is kept until forget(): a refresh asks for the same
// few icons each time.
class ThemeIcons {
public:
    explicit ThemeIcons(IconTheme theme);
    // The icons of the desktop's own theme (hicolor where it names none), from the standard
    // folders.
    static std::shared_ptr<ThemeIcons> ofTheDesktop();

    ImagePtr icon(const std::string& icon, int pixelSize);
    // Themes or entries changed: look everything up again when asked.
    void forget() { known_.clear(); }

    // No icon file comes near this.
    static constexpr std::size_t largestFile = 4 * 1024 * 1024;

private:
    ImagePtr load(const std::string& icon, int pixelSize);

    IconTheme theme_;
    std::map<std::pair<std::string, int>, ImagePtr> known_;
};

} // namespace tovrinel
