#pragma once

#include <QMetaObject>

#include <cstdint>

namespace tovrinel {

// Tells the turns of the current thread's event loop apart: the number changes whenever the
// loop has looked at its events since the last ask. Work done within one turn (one refresh,
// say) sees one number.
class LoopTurn {
public:
    LoopTurn() = default;
    ~LoopTurn();
    LoopTurn(const LoopTurn&) = delete;
    LoopTurn& operator=(const LoopTurn&) = delete;

    std::uint64_t number();

private:
    std::uint64_t number_ = 0;
    QMetaObject::Connection awake_;
    QMetaObject::Connection aboutToBlock_;
};

} // namespace tovrinel
