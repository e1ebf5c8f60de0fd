#include "platform/qt/LoopTurn.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace tovrinel {

LoopTurn::~LoopTurn()
{
    QObject::disconnect(awake_);
    QObject::disconnect(aboutToBlock_);
}

std::uint64_t LoopTurn::number()
{
    if (!awake_) {
        // The dispatcher exists once the application object does; until then every ask is
        // a turn of its own.
        auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
        if (!dispatcher)
            return ++number_;
        awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { ++number_; });
        aboutToBlock_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { ++number_; });
        ++number_;
    }
    return number_;
}

} // namespace tovrinel
