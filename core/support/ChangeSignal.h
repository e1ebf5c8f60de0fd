#pragma once

#include <functional>
#include <vector>

namespace tovrinel {

// A signal without a value, sent before a published field changes. Observers read the
// fields again when they get it.
class ChangeSignal {
public:
    using Observer = std::function<void()>;

    // Returns a key for unsubscribe().
    int subscribe(Observer observer)
    {
        observers_.push_back({ nextKey_, std::move(observer) });
        return nextKey_++;
    }

    void unsubscribe(int key)
    {
        std::erase_if(observers_, [key](const auto& entry) { return entry.key == key; });
    }

    void send() const
    {
        // By index, so an observer may subscribe another one while it is being told.
        for (size_t i = 0; i < observers_.size(); ++i)
            observers_[i].observer();
    }

private:
    struct Entry {
        int key;
        Observer observer;
    };
    std::vector<Entry> observers_;
    int nextKey_ = 1;
};

// A field whose every assignment sends the signal (and the second one, if any) first and
// then stores the value, with no equality test.
template <class T>
class Published {
public:
    Published(ChangeSignal& signal, T initial)
        : Published(signal, nullptr, std::move(initial))
    {
    }
    Published(ChangeSignal& signal, ChangeSignal* also, T initial)
        : signal_(signal)
        , also_(also)
        , value_(std::move(initial))
    {
    }
    Published(const Published&) = delete;

    Published& operator=(T value)
    {
        signal_.send();
        if (also_)
            also_->send();
        value_ = std::move(value);
        return *this;
    }

    const T& get() const { return value_; }

private:
    ChangeSignal& signal_;
    ChangeSignal* also_;
    T value_;
};

} // namespace tovrinel
