// Process entry and the application delegate.
#include "app/NotchPanelController.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace tovrinel {

// Makes the one panel controller once launching has finished and keeps it for the run.
class AppDelegate {
public:
    void applicationDidFinishLaunching()
    {
        panelController_ = std::make_unique<NotchPanelController>();
        panelController_->show();
    }

    // Closing windows never ends the process; only the island's quit item does.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

private:
    std::unique_ptr<NotchPanelController> panelController_;
};

} // namespace tovrinel

int main()
{
    // The program takes no command-line options, so Qt is given none to read either.
    int argc = 1;
    char name[] = "tovrinel";
    char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    // No taskbar or pager entry comes from the panel's own window hints.
    tovrinel::AppDelegate delegate;
    app.setQuitOnLastWindowClosed(tovrinel::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &app, [&delegate] { delegate.applicationDidFinishLaunching(); });
    app.exec();
    return 0;
}
