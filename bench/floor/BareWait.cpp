// The floor for the status tool's figure: a bare Qt process that starts as the tool does (a
// GUI application on the display), waits in its event loop for the milliseconds it is given,
// writes one line and ends.
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int milliseconds = argc > 1 ? std::atoi(argv[1]) : 0;
    QTimer::singleShot(milliseconds, &app, [&] {
        std::printf("waited\n");
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
