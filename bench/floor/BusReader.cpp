// The floor of a player's cost in memory: a bare bus client that reads all the player's
// properties once, as the island does when the player comes, and takes nothing from them.
// Prints the peak resident memory of that reading above what it held before, in KiB; what a
// reply costs inside the bus library (it holds a message twice while it reads it: in its read
// buffer and in the message copied out of it) no client of that library avoids.
//
//   tovrinel-bench-bus-reader BUS_NAME
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long statusKiB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovrinel-bench-bus-reader BUS_NAME\n");
        return 2;
    }
    auto bus = QDBusConnection::sessionBus();
    auto call = QDBusMessage::createMethodCall(QString::fromLocal8Bit(argv[1]), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call.setArguments({ QStringLiteral("org.mpris.MediaPlayer2.Player") });
    // The peak from here on.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS");
    // A player that never answers costs no more than one that does: two seconds are enough.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    std::printf("%ld\n", std::max(0L, statusKiB("VmHWM") - before));
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}
