#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace tovrinel::bench {

// Counts the messages one connection sends on the session bus, as dbus-monitor sees them:
// method calls, replies, errors and signals from that unique name. The count is the bus's
// own view, not the program's.
class BusMessageCounter {
public:
    explicit BusMessageCounter(const QString& uniqueName);
    ~BusMessageCounter();
    BusMessageCounter(const BusMessageCounter&) = delete;
    BusMessageCounter& operator=(const BusMessageCounter&) = delete;

    bool isWatching() const { return monitor_.state() == QProcess::Running; }
    // The messages seen since the counter was made, once the monitor has caught up.
    int count();

private:
    QByteArray sender_;
    QProcess monitor_;
    int messages_ = 0;
};

} // namespace tovrinel::bench
