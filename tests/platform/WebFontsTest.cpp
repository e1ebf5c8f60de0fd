#include "platform/fontconfig/WebFonts.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The files fontconfig's current configuration draws the family from.
std::vector<std::string> filesOf(const char* family)
{
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::vector<std::string> files;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

bool isWebFont(const std::string& file)
{
    return file.ends_with(".woff") || file.ends_with(".woff2");
}

} // namespace

// Debian's icon font comes as a TrueType file and as two web fonts of the same family.
TEST(WebFonts, TheIconFontIsDrawnFromItsSfntFileOnly)
{
    FcConfig* desktops = FcInitLoadConfigAndFonts(); // as the desktop has it, whatever ran before
    FcConfigSetCurrent(desktops);
    FcConfigDestroy(desktops);
    const auto before = filesOf("Material Icons");
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), isWebFont)) << "the icon font's web files are not installed";

    tovrinel::WebFonts::leaveAside();
    const auto after = filesOf("Material Icons");
    ASSERT_FALSE(after.empty()) << "the icon font went too";
    for (const auto& file : after)
        EXPECT_FALSE(isWebFont(file)) << file;
}
