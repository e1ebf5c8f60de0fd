#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>
#include <optional>

namespace tovrinel {

// Whether the desktop wants assistive technology served, as its accessibility bus launcher
// says on the session bus (org.a11y.Status: IsEnabled, ScreenReaderEnabled), followed while
// the island runs. Every call is asynchronous and starts no launcher, so a launcher that is
// missing or silent only leaves accessibility off.
class AccessibilityStatus : public QObject {
    Q_OBJECT

public:
    // Told each time the answer changes, first when the launcher has answered at all.
    explicit AccessibilityStatus(std::function<void(bool)> changed);

    void attach(const QDBusConnection& connection);
    void detach();
    bool isEnabled() const { return enabled_; }

private slots:
    void propertiesChanged(const QDBusMessage& message);
    void ownerChanged(const QString& name, const QString& before, const QString& after);

private:
    void ask();
    void settle(bool enabled);

    std::function<void(bool)> changed_;
    std::optional<QDBusConnection> connection_;
    bool enabled_ = false;
    int generation_ = 0; // answers to an older connection's question are ignored
};

} // namespace tovrinel
