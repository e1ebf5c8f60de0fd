// A plain Wayland window for the tests to put beneath the island: an xdg toplevel with the app
// id given, painted light grey in whatever size the compositor configures, fullscreen if
// asked. It runs until the compositor closes it or it is killed.
//
//   tovrinel-test-window APP_ID [--fullscreen]
#include "xdg-shell-client.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The state that the Wayland callbacks share, handed to them as their data pointer. It lives in
// main's frame, which outlasts the event loop that runs them.
struct Window {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    int width = 0, height = 0; // of the configure to come
    bool closed = false;
};

// Called once for each global the compositor announces; those not needed are passed over. A
// pointer that is still null after the first roundtrip means the compositor doesn't offer that
// interface.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto& window = *static_cast<Window*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        window.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        window.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        window.shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}

// A buffer of that size in the light grey the tests look for.
wl_buffer* lightBuffer(wl_shm* shm, int width, int height)
{
    // Four bytes a pixel with no padding between rows: 640 by 480 gives a stride of 2560 and
    // 1228800 bytes in all.
    const int stride = width * 4;
    const std::size_t size = std::size_t(stride) * std::size_t(height);
    // Shared memory without a name in the file system, passed to the compositor by its descriptor.
    // It starts empty, so it must be given its size before the mapping is written to.
    const int fd = ::memfd_create("tovrinel-test-window", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, off_t(size)) != 0)
        return nullptr;
    void* pixels = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    // In XRGB8888 the top byte is ignored, and the other three give red, green and blue the same
    // value, hence a grey.
    auto* words = static_cast<std::uint32_t*>(pixels);
    for (std::size_t i = 0; i < size / 4; ++i)
        words[i] = 0xfff0f0f0;
    ::munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and the client library
    // holds its own duplicate of the descriptor, so neither the pool nor fd is needed any longer.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return buffer;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tovrinel-test-window APP_ID [--fullscreen]\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "tovrinel-test-window: no Wayland display\n");
        return 1;
    }
    Window window;
    // The listeners are static because libwayland keeps the pointer and not a copy. The removal of
    // a global is ignored.
    static constexpr wl_registry_listener registryListener { global, [](void*, wl_registry*, std::uint32_t) {} };
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &window);
    // Waits until the compositor has handled the registry request, so every global it had at that
    // time has gone through global() before the check below.
    wl_display_roundtrip(display);
    if (!window.compositor || !window.shm || !window.shell) {
        std::fprintf(stderr, "tovrinel-test-window: the compositor lacks the xdg shell\n");
        return 1;
    }
    // The compositor pings to learn whether a client is alive; without the pong it may treat the
    // window as not responding.
    static constexpr xdg_wm_base_listener shellListener { [](void*, xdg_wm_base* shell, std::uint32_t serial) {
        xdg_wm_base_pong(shell, serial);
    } };
    xdg_wm_base_add_listener(window.shell, &shellListener, nullptr);

    window.surface = wl_compositor_create_surface(window.compositor);
    window.xdgSurface = xdg_wm_base_get_xdg_surface(window.shell, window.surface);
    // Ends a configure sequence: the toplevel's event has already stored the size, and this one
    // applies it. The acknowledgement must come before the commit that answers it.
    static constexpr xdg_surface_listener surfaceListener { [](void* data, xdg_surface* surface, std::uint32_t serial) {
        auto& window = *static_cast<Window*>(data);
        xdg_surface_ack_configure(surface, serial);
        // A size of 0 means the compositor leaves the choice to the client, which then takes 640
        // by 480.
        const int width = window.width > 0 ? window.width : 640;
        const int height = window.height > 0 ? window.height : 480;
        if (window.buffer)
            wl_buffer_destroy(window.buffer);
        window.buffer = lightBuffer(window.shm, width, height);
        wl_surface_attach(window.surface, window.buffer, 0, 0);
        wl_surface_damage(window.surface, 0, 0, width, height);
        wl_surface_commit(window.surface);
    } };
    xdg_surface_add_listener(window.xdgSurface, &surfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
    static constexpr xdg_toplevel_listener toplevelListener {
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
            // Only notes the size; painting waits for the xdg_surface configure that closes the
            // sequence.
            auto& window = *static_cast<Window*>(data);
            window.width = width;
            window.height = height;
        },
        [](void* data, xdg_toplevel*) { static_cast<Window*>(data)->closed = true; },
        nullptr, // bound at version 1: no bounds
        nullptr, // nor capabilities
    };
    xdg_toplevel_add_listener(window.toplevel, &toplevelListener, &window);
    xdg_toplevel_set_app_id(window.toplevel, argv[1]);
    xdg_toplevel_set_title(window.toplevel, argv[1]);
    // Seen only as the second argument. The null output lets the compositor choose the screen.
    if (argc > 2 && std::strcmp(argv[2], "--fullscreen") == 0)
        xdg_toplevel_set_fullscreen(window.toplevel, nullptr);
    // A first commit without a buffer, which asks the compositor for the first configure. The xdg
    // shell forbids attaching a buffer before that, so the painting is left to the listener.
    wl_surface_commit(window.surface);

    // Each dispatch sends the pending requests, then blocks until events arrive and runs their
    // callbacks. A negative result means the connection has failed, for instance because the
    // compositor has gone.
    while (!window.closed && wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
