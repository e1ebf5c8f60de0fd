#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace tovrinel {

// One property of a window as the server sent it. An absent property is a value too: it
// exists() not.
class X11Property {
public:
    explicit X11Property(xcb_get_property_reply_t* reply) : reply_(reply) {}

    bool exists() const { return reply_->type != XCB_ATOM_NONE; }
    xcb_atom_t type() const { return reply_->type; }
    // The 32-bit values (CARDINAL, WINDOW, ATOM lists); empty for other formats.
    std::span<const std::uint32_t> values() const;
    // The 8-bit values (STRING, UTF8_STRING); empty for other formats.
    std::string_view bytes() const;
    // The first 32-bit value, or 0.
    std::uint32_t first() const;

private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<xcb_get_property_reply_t, Free> reply_;
};

} // namespace tovrinel
