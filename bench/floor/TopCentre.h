#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// As the island does before its first frame, once the event loop runs: the window placed at
// the top centre of the primary screen, one line written, then shown.
inline void showAtTopCentre(QWidget& window)
{
    QTimer::singleShot(0, &window, [&window] {
        const QRect area = QGuiApplication::primaryScreen()->geometry();
        window.move(area.center().x() - window.width() / 2, area.top());
        std::printf("placed\n");
        std::fflush(stdout);
        window.show();
    });
}
