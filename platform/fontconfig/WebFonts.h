#pragma once

namespace tovrinel::WebFonts {

// Makes fontconfig's configuration the desktop's own, less the compressed web font files
// (WOFF, WOFF2). A family installed both as an sfnt file and as web fonts, as Debian's
// Material Icons is, may otherwise be drawn from a web file, which FreeType unpacks whole
// onto the heap where an sfnt file is only mapped. Called before Qt first asks fontconfig,
// on any one thread; without a configuration of its own fontconfig stays as it was.
void leaveAside();

} // namespace tovrinel::WebFonts
