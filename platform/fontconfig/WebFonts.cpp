/*
 * Loads the system's fontconfig configuration, adds an in-memory rule and installs the result as
 * current.
 */
#include "platform/fontconfig/WebFonts.h"

#include <fontconfig/fontconfig.h>

namespace tovrinel::WebFonts {

namespace {

constexpr char rejectWebFonts[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont><glob>*.woff</glob><glob>*.woff2</glob></rejectfont>
  </selectfont>
</fontconfig>
)";

} // namespace

void leaveAside()
{
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return;
    // The rule is parsed before the fonts are built, since building applies it. If either fails,
    // the current configuration stays.
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rejectWebFonts), FcTrue) && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config); // which holds its own reference
    FcConfigDestroy(config);
}

} // namespace tovrinel::WebFonts
