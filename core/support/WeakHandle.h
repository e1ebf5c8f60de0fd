#pragma once

#include <memory>

namespace tovrinel {

// A weak reference to an object that lives by value or in a unique_ptr: the object keeps a
// WeakAnchor to itself, and handlers that outlive the call that installed them keep a
// WeakHandle, which gives nullptr once the object is gone.
template <class T>
class WeakHandle {
public:
    WeakHandle() = default;
    explicit WeakHandle(std::weak_ptr<T*> anchor) : anchor_(std::move(anchor)) {}

    T* lock() const
    {
        auto self = anchor_.lock();
        return self ? *self : nullptr;
    }

private:
    std::weak_ptr<T*> anchor_;
};

// Declare it as the owner's last member, so it is released before any other member and
// handles stop resolving before the object starts coming apart.
template <class T>
class WeakAnchor {
public:
    explicit WeakAnchor(T* object) : self_(std::make_shared<T*>(object)) {}
    WeakAnchor(const WeakAnchor&) = delete;
    WeakAnchor& operator=(const WeakAnchor&) = delete;

    WeakHandle<T> handle() const { return WeakHandle<T>(self_); }

private:
    std::shared_ptr<T*> self_;
};

} // namespace tovrinel
