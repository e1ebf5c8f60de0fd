#pragma once

#include <QAccessibleObject>

namespace tovrinel::ui {

// The application, as Qt's own describes it (its windows for children), with the surfaces
// that have no window after them: a Wayland layer surface is no Qt window, so a screen reader
// walking from the desktop to the application finds it here.
class ApplicationInterface : public QAccessibleApplication {
public:
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
};

} // namespace tovrinel::ui
