/*
 * Creates the process's single QApplication on the first call, and waits for a condition by
 * running a nested event loop that polls it every 2 ms until it holds or the margin expires.
 */
#include "tests/platform/QtTestApplication.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace tovrinel::test {

QApplication& qtTestApplication()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = { name, nullptr };
    // Never destroyed: tearing Qt down among static destructors is not safe.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

bool processEventsUntil(const std::function<bool()>& done, double marginSeconds)
{
    qtTestApplication();
    if (done())
        return true;
    const QDeadlineTimer margin(qint64(marginSeconds * 1000));
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || margin.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

} // namespace tovrinel::test
