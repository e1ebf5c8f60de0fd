#include "platform/x11/X11ClientList.h"

#include "platform/x11/NetWmIcon.h"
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
            if (known_.erase(destroyed->window) > 0) {
                order_.erase(std::remove(order_.begin(), order_.end(), destroyed->window), order_.end());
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
        for (const auto& [window, gone] : known_)
            x_->selectEvents(window, XCB_EVENT_MASK_NO_EVENT);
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
    // more for the pictures of WM_HINTS icons, when there are any to read). Icon properties,
    // up to largestIcon each, go a batch at a time.
    struct Asked {
        xcb_window_t window;
        std::optional<X11WindowQuery> query;
        std::optional<xcb_get_property_cookie_t> hints;
    };
    std::vector<Asked> asked;
    std::vector<xcb_window_t> iconsToRead;
    for (auto& [window, known] : known_) {
        if (!known.propertiesChanged && !known.netIconChanged && !known.hintsChanged)
            continue;
        Asked a { window, std::nullopt, std::nullopt };
        if (known.propertiesChanged)
            a.query.emplace(*x_, window);
        if (known.hintsChanged)
            a.hints = x_->requestProperty(window, XCB_ATOM_WM_HINTS, wmHintsWords);
        if (known.netIconChanged)
            iconsToRead.push_back(window);
        asked.push_back(std::move(a));
        known.propertiesChanged = known.netIconChanged = known.hintsChanged = false;
    }
    if (asked.empty())
        return;
    changed_ = true;
    const auto host = thisMachine();
    const auto forget = [this](xcb_window_t window) {
        // It went while we asked; the list's own event follows.
        known_.erase(window);
        order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
    };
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
            forget(a.window);
    }
    for (std::size_t first = 0; first < iconsToRead.size(); first += iconsAtOnce) {
        std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> batch;
        for (std::size_t i = first; i < std::min(first + iconsAtOnce, iconsToRead.size()); ++i) {
            if (known_.contains(iconsToRead[i]))
                batch.emplace_back(iconsToRead[i], x_->requestProperty(iconsToRead[i], x_->ewmh()._NET_WM_ICON, largestIcon));
        }
        for (const auto& [window, cookie] : batch) {
            const auto property = x_->property(cookie);
            if (!property) {
                forget(window);
                continue;
            }
            // Scaled once here to the drawn size: what is kept per window is small.
            known_[window].netIcon = netWmIcon(property->values(), iconPixelSize);
        }
    }
    std::vector<xcb_window_t> kept;
    for (const auto& a : asked) {
        if (known_.contains(a.window))
            kept.push_back(a.window);
    }
    readHintsPictures(kept);
    for (const auto window : kept) {
        auto& known = known_[window];
        known.client.window.icon = known.netIcon;
        known.client.window.hintsIcon = known.netIcon ? nullptr : known.hintsPicture;
    }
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
