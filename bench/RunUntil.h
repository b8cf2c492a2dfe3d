#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Runs the event loop until done() or a minute passes; returns the seconds
// taken, or -1 when done() never came true.
template <typename Done> double runUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > 60000)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    return done() ? static_cast<double>(clock.nsecsElapsed()) / 1e9 : -1;
}
