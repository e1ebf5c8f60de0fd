// Plain X windows for the benchmarks to put on the desktop, as an application's would: COUNT
// mapped windows of the WM_CLASS given, with this process's _NET_WM_PID and the machine's name,
// and with --icon-side a _NET_WM_ICON of that many pixels a side (1023 gives the largest
// picture under 4 MiB, so the whole of it is read and scaled). It writes "ready" once the
// server has every window and property, then runs until it is killed or its server goes.
//
//   tovrinel-test-x-windows CLASS [--windows COUNT] [--icon-side SIDE]
#include <xcb/xcb.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// A gradient, different for each window, so that no two icons compress or compare alike.
std::vector<std::uint32_t> icon(int side, int window)
{
    std::vector<std::uint32_t> words { std::uint32_t(side), std::uint32_t(side) };
    words.reserve(2 + std::size_t(side) * std::size_t(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            words.push_back(0xff000000u | std::uint32_t((x + window) & 0xff) << 16 | std::uint32_t(y & 0xff) << 8 | std::uint32_t((x ^ y) & 0xff));
    }
    return words;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tovrinel-test-x-windows CLASS [--windows COUNT] [--icon-side SIDE]\n");
        return 2;
    }
    const std::string windowClass = argv[1];
    int count = 1, side = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--windows") == 0)
            count = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--icon-side") == 0)
            side = std::atoi(argv[i + 1]);
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tovrinel-test-x-windows: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t netWmIcon = atom(c, "_NET_WM_ICON"), netWmPid = atom(c, "_NET_WM_PID");
    // WM_CLASS is "instance\0class\0".
    const std::string classBytes = windowClass + '\0' + windowClass + '\0';
    char host[HOST_NAME_MAX + 1] {};
    ::gethostname(host, sizeof host - 1);
    const std::uint32_t pid = std::uint32_t(::getpid());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(20 + i % 40 * 10), std::int16_t(200 + i % 30 * 10), 200, 120, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &screen->white_pixel);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, std::uint32_t(classBytes.size()), classBytes.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, std::uint32_t(windowClass.size()), windowClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::uint32_t(std::strlen(host)), host);
        if (side > 0) {
            const auto words = icon(side, i);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmIcon, XCB_ATOM_CARDINAL, 32, std::uint32_t(words.size()), words.data());
        }
        xcb_map_window(c, window);
        // One window at a time: the requests of all of them never wait in memory at once.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    if (xcb_connection_has_error(c))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c))
        std::free(event);
    xcb_disconnect(c);
    return 0;
}
