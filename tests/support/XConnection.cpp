/*
 * Opens an X connection, finds the default screen's root and offers blocking requests that tests
 * use for atoms and synchronisation.
 */
#include "tests/support/XConnection.h"

#include <cstdlib>

namespace tovrinel::test {

XConnection::XConnection()
    : connection_(xcb_connect(nullptr, &number_))
{
    if (xcb_connection_has_error(connection_))
        return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The server lists its screens in order, so number_ steps reach the one DISPLAY names.
    for (int i = 0; i < number_ && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem)
        screen_ = screens.data;
}

XConnection::~XConnection()
{
    if (!xcb_connection_has_error(connection_))
        roundTrip();
    // xcb_connect returns an object even on failure, and it too must be released.
    xcb_disconnect(connection_);
}

xcb_atom_t XConnection::atom(std::string_view name) const
{
    auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

void XConnection::roundTrip() const
{
    // The focus itself is unimportant: the server answers a client's requests in order, so this
    // reply means the earlier ones were handled.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace tovrinel::test
