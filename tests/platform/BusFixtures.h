#pragma once

#include "tests/platform/FixtureDirectory.h"

#include <QProcess>
#include <QString>

#include <filesystem>

namespace tovrinel::test {

// A session bus that accepts every connection and then never says a word: a Unix socket that
// listens, while nobody ever takes a connection from its queue.
class SilentBus {
public:
    SilentBus();
    ~SilentBus();
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    QString address() const;

private:
    FixtureDirectory dir_;
    std::filesystem::path socket_;
    int fd_ = -1;
};

// A bus daemon of the test's own at a fixed socket path, which a test can stop and start
// again at the same address, as when a session's bus restarts.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QString address() const;
    void start();
    void stop();
    // A program run with this bus as its session bus.
    void startOnIt(QProcess& process, const QString& program, const QStringList& arguments) const;

private:
    FixtureDirectory dir_;
    std::filesystem::path socket_;
    QProcess daemon_;
};

} // namespace tovrinel::test
