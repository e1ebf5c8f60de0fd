#include "platform/x11/X11ClientList.h"

#include "platform/x11/WindowProcess.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11IconPixmapQuery.h"
#include "platform/x11/X11WindowQuery.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

namespace tovrinel {

namespace {

// Windows followed: far more than any desktop shows; the newest beyond them are left out.
constexpr std::uint32_t mostWindows = 1024;
// Of an icon property: enough for one 1024 × 1024 picture with smaller ones beside it.
constexpr std::uint32_t largestIcon = 1 << 20;
// Icon properties asked for at once, so that the replies in hand stay within 16 MiB.
constexpr std::size_t iconsAtOnce = 4;
// Flags, input, initial state, icon pixmap, window, x, y, mask, window group.
constexpr std::uint32_t wmHintsWords = 9;

std::string thisMachine()
{
    char name[HOST_NAME_MAX + 1] {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

X11ClientList::X11ClientList(std::shared_ptr<X11Connection> x)
    : x_(std::move(x))
{
    x_->selectEvents(x_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(x_->xcb());
    // Between refreshes the events are taken in as they come, so that none pile up.
    if (QCoreApplication::instance()) {
        readable_ = std::make_unique<QSocketNotifier>(x_->fileDescriptor(), QSocketNotifier::Read);
        QObject::connect(readable_.get(), &QSocketNotifier::activated, readable_.get(), [this] { takeInEvents(); });
    }
}

X11ClientList::~X11ClientList() = default;

void X11ClientList::takeInEvents()
{
    auto& ewmh = x_->ewmh();
    while (const auto event = x_->nextEvent()) {
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window == x_->root()) {
                listChanged_ = listChanged_ || notify->atom == ewmh._NET_CLIENT_LIST;
                activeChanged_ = activeChanged_ || notify->atom == ewmh._NET_ACTIVE_WINDOW;
                break;
            }
            const auto it = known_.find(notify->window);
            if (it == known_.end())
                break;
            if (notify->atom == ewmh._NET_WM_ICON)
                it->second.netIconChanged = true;
            else if (notify->atom == XCB_ATOM_WM_HINTS)
                it->second.hintsChanged = true;
            else if (notify->atom == XCB_ATOM_WM_CLASS || notify->atom == ewmh._NET_WM_WINDOW_TYPE || notify->atom == ewmh._NET_WM_STATE
                || notify->atom == ewmh._NET_WM_PID || notify->atom == XCB_ATOM_WM_CLIENT_MACHINE || notify->atom == x_->clientLeaderAtom())
                it->second.propertiesChanged = true;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
            if (known_.contains(destroyed->window)) {
                forget(destroyed->window);
                changed_ = true;
            }
            break;
        }
        default:
            break; // errors of windows that went before they could be asked, and the like
        }
    }
}

void X11ClientList::readRoot()
{
    auto& ewmh = x_->ewmh();
    const auto listCookie = listChanged_ ? x_->requestProperty(x_->root(), ewmh._NET_CLIENT_LIST, mostWindows) : xcb_get_property_cookie_t {};
    const auto activeCookie = activeChanged_ ? x_->requestProperty(x_->root(), ewmh._NET_ACTIVE_WINDOW, 1) : xcb_get_property_cookie_t {};
    if (listChanged_) {
        listChanged_ = false;
        changed_ = true;
        const auto list = x_->property(listCookie);
        std::vector<xcb_window_t> order;
        if (list) {
            const auto values = list->values();
            order.assign(values.begin(), values.end());
        }
        std::map<xcb_window_t, Known> known;
        for (const auto window : order) {
            if (auto it = known_.find(window); it != known_.end()) {
                known.insert(known_.extract(it));
                continue;
            }
            // Events first, then the reading: nothing that changes after it is missed.
            x_->selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
            known[window].client.window.id = window;
        }
        for (const auto& [window, gone] : known_) {
            x_->selectEvents(window, XCB_EVENT_MASK_NO_EVENT);
            icons_.forget(window);
        }
        known_ = std::move(known);
        order_ = std::move(order);
    }
    if (activeChanged_) {
        activeChanged_ = false;
        changed_ = true;
        const auto active = x_->property(activeCookie);
        active_ = active && active->exists() ? xcb_window_t(active->first()) : xcb_window_t(XCB_WINDOW_NONE);
    }
}

void X11ClientList::readClients(int iconPixelSize)
{
    if (iconPixelSize != iconPixelSize_) {
        iconPixelSize_ = iconPixelSize;
        for (auto& [window, known] : known_)
            known.netIconChanged = true;
    }
    // All questions first, then all answers: one round trip to the server for the lot (and two
    // more for the pictures of WM_HINTS icons, when there are any to read). Icon properties go
    // after them, a batch at a time (see readIcons).
    struct Asked {
        xcb_window_t window;
        std::optional<X11WindowQuery> query;
        std::optional<xcb_get_property_cookie_t> hints;
    };
    std::vector<Asked> asked;
    for (auto& [window, known] : known_) {
        if (!known.propertiesChanged && !known.hintsChanged)
            continue;
        Asked a { window, std::nullopt, std::nullopt };
        if (known.propertiesChanged)
            a.query.emplace(*x_, window);
        if (known.hintsChanged)
            a.hints = x_->requestProperty(window, XCB_ATOM_WM_HINTS, wmHintsWords);
        asked.push_back(std::move(a));
        known.propertiesChanged = known.hintsChanged = false;
    }
    const auto host = asked.empty() ? std::string() : thisMachine();
    std::vector<xcb_window_t> kept;
    for (auto& a : asked) {
        auto& known = known_[a.window];
        bool gone = false;
        if (a.query) {
            if (auto answer = a.query->answer(*x_)) {
                known.client.window = std::move(answer->window);
                known.client.pid = windowProcess(answer->serverPid, answer->netWmPid, answer->clientMachine, host);
                known.client.leader = answer->leader;
            } else {
                gone = true;
            }
        }
        if (a.hints) {
            const auto property = x_->property(*a.hints);
            gone = gone || !property;
            // The client may have drawn a new picture into the same pixmap: it is read again.
            known.hintsIcon = property ? wmHintsIcon(property->values()) : WmHintsIcon {};
            known.hintsPicture = nullptr;
            known.hintsPictureRead = false;
        }
        if (gone)
            forget(a.window); // it went while we asked; the list's own event follows
        else
            kept.push_back(a.window);
    }
    const auto handed = readIcons();
    if (asked.empty() && handed.empty())
        return;
    changed_ = true;
    kept.insert(kept.end(), handed.begin(), handed.end());
    std::erase_if(kept, [this](xcb_window_t window) { return !known_.contains(window); });
    readHintsPictures(kept);
    for (const auto window : kept)
        showIcon(known_[window]);
}

std::vector<xcb_window_t> X11ClientList::readIcons()
{
    // Up to largestIcon words each, iconsAtOnce at a time, and only as many as the worker has
    // room for; the others wait for the next icon it publishes.
    iconsWaitForRoom_ = false;
    std::vector<xcb_window_t> toRead;
    for (const auto& [window, known] : known_) {
        if (known.netIconChanged)
            toRead.push_back(window);
    }
    std::vector<xcb_window_t> handed;
    for (std::size_t first = 0; first < toRead.size();) {
        std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> batch;
        while (first < toRead.size() && batch.size() < iconsAtOnce && icons_.hasRoom((batch.size() + 1) * largestIcon)) {
            const auto window = toRead[first++];
            known_[window].netIconChanged = false;
            batch.emplace_back(window, x_->requestProperty(window, x_->ewmh()._NET_WM_ICON, largestIcon));
        }
        if (batch.empty()) {
            iconsWaitForRoom_ = true;
            break;
        }
        for (const auto& [window, cookie] : batch) {
            const auto property = x_->property(cookie);
            if (!property) {
                forget(window);
                continue;
            }
            auto& known = known_[window];
            // Until its picture comes, the window shows what it would without one; an icon
            // still on its way for it is superseded.
            known.netIcon = nullptr;
            const auto words = property->values();
            if (words.empty() || !QCoreApplication::instance())
                icons_.forget(window);
            else
                icons_.decode(window, { words.begin(), words.end() }, iconPixelSize_);
            handed.push_back(window);
        }
    }
    return handed;
}

void X11ClientList::showIcon(Known& known)
{
    known.client.window.icon = known.netIcon;
    known.client.window.hintsIcon = known.netIcon ? nullptr : known.hintsPicture;
}

void X11ClientList::forget(xcb_window_t window)
{
    known_.erase(window);
    order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
    icons_.forget(window);
}

void X11ClientList::iconDecoded(xcb_window_t window, ImagePtr icon)
{
    if (const auto it = known_.find(window); it != known_.end()) {
        auto& known = it->second;
        known.netIcon = std::move(icon);
        if (known.netIcon) {
            // Its WM_HINTS picture is not shown beside it; read again should the icon go.
            known.hintsPicture = nullptr;
            known.hintsPictureRead = false;
        }
        showIcon(known);
        ++generation_;
    }
    if (onIconDecoded_)
        onIconDecoded_();
}

void X11ClientList::readIconsThatWaited()
{
    if (!iconsWaitForRoom_)
        return;
    const auto handed = readIcons();
    readHintsPictures(handed);
    for (const auto window : handed) {
        if (const auto it = known_.find(window); it != known_.end())
            showIcon(it->second);
    }
    ++generation_;
}

void X11ClientList::readHintsPictures(const std::vector<xcb_window_t>& windows)
{
    // Each step for every window before any answer: two round trips for the lot.
    std::vector<std::pair<Known*, X11IconPixmapQuery>> asked;
    for (const auto window : windows) {
        auto& known = known_[window];
        if (known.netIcon || known.hintsPictureRead)
            continue;
        known.hintsPictureRead = true;
        if (known.hintsIcon.pixmap != XCB_PIXMAP_NONE)
            asked.emplace_back(&known, X11IconPixmapQuery(*x_, known.hintsIcon));
    }
    for (auto& [known, query] : asked)
        query.askPixels(*x_);
    for (auto& [known, query] : asked)
        known->hintsPicture = query.answer(*x_);
}

void X11ClientList::catchUp(int iconPixelSize)
{
    takeInEvents();
    if (listChanged_ || activeChanged_)
        readRoot();
    readClients(iconPixelSize);
    if (std::exchange(changed_, false))
        ++generation_;
}

std::vector<X11ClientList::Client> X11ClientList::clients() const
{
    std::vector<Client> clients;
    clients.reserve(order_.size());
    for (const auto window : order_) {
        if (const auto it = known_.find(window); it != known_.end())
            clients.push_back(it->second.client);
    }
    return clients;
}

} // namespace tovrinel
