/*
 * Gives a view of a property reply's data as 32-bit numbers or as characters, without copying, so
 * what values() and bytes() return must not outlive the reply.
 */
#include "platform/x11/X11Property.h"

namespace tovrinel {

std::span<const std::uint32_t> X11Property::values() const
{
    if (reply_->format != 32)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply_.get()));
    // The length comes in bytes: 12 bytes are 3 values.
    return { data, static_cast<std::size_t>(xcb_get_property_value_length(reply_.get())) / 4 };
}

std::string_view X11Property::bytes() const
{
    if (reply_->format != 8)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply_.get()));
    return { data, static_cast<std::size_t>(xcb_get_property_value_length(reply_.get())) };
}

std::uint32_t X11Property::first() const
{
    const auto all = values();
    return all.empty() ? 0 : all.front();
}

} // namespace tovrinel
