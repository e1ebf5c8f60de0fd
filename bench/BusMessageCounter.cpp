#include "bench/BusMessageCounter.h"

#include <QThread>

namespace tovrinel::bench {

namespace {

// dbus-monitor needs a moment to become a monitor, and to print what it saw.
constexpr int settleMs = 300;

} // namespace

BusMessageCounter::BusMessageCounter(const QString& uniqueName)
    : sender_((QStringLiteral(" sender=") + uniqueName + QLatin1Char(' ')).toUtf8())
{
    monitor_.start(QStringLiteral("dbus-monitor"), { QStringLiteral("--session"), QStringLiteral("sender='%1'").arg(uniqueName) });
    monitor_.waitForStarted(5000);
    QThread::msleep(settleMs);
    monitor_.readAllStandardOutput(); // nothing of ours before this moment
}

BusMessageCounter::~BusMessageCounter()
{
    monitor_.kill();
    monitor_.waitForFinished(5000);
}

int BusMessageCounter::count()
{
    QThread::msleep(settleMs);
    while (monitor_.waitForReadyRead(100)) {
    }
    while (monitor_.canReadLine()) {
        const auto line = monitor_.readLine();
        // The bus greets the monitor itself with a signal or two; those are not ours.
        if (!line.contains(sender_))
            continue;
        for (const char* kind : { "method call ", "method return ", "error ", "signal " }) {
            if (line.startsWith(kind))
                ++messages_;
        }
    }
    return messages_;
}

} // namespace tovrinel::bench
