#include <QApplication>
#include <QTextStream>

#include "app/Application.h"
#include "app/AutomationBus.h"
#include "base/ProcessClock.h"
#include "base/ProgramDir.h"
#include "base/SignalPipe.h"
#include "base/Version.h"
#include "extras/FirstStart.h"

#include <csignal>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "Tarnex " << Tarnex::versionText << '\n';
            return 0;
        }
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnex"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Tarnex::versionText));
    // The program folder is created and seeded with the shipped files at first start.
    const FirstStart::Result seeded = FirstStart::seed(ProgramDir::resolve());
    for (const QString &error : seeded.errors)
        QTextStream(stderr) << "tarnex: " << error << '\n';
    if (!seeded.keyMapInstalled)
        return 1;
    Application application;
    // SIGTERM, SIGINT and SIGHUP take the usual close path, without a question.
    SignalPipe stopSignals({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&stopSignals, &SignalPipe::caught, &application, &Application::closeWithoutAsking);
    // Other processes post the window's messages over D-Bus.
    AutomationBus bus(application.log());
    QObject::connect(&bus, &AutomationBus::messagePosted, &application, &Application::postMessage);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // Start-up as usual, then the usual close, and how long the start took.
    if (arguments.removeAll(QStringLiteral("--measure-startup")) > 0) {
        QObject::connect(&application, &Application::startupFinished, &application, [&application] {
            QTextStream(stdout) << "startup-ms " << msSinceProcessStart() << '\n';
            application.closeWithoutAsking();
        });
    }
    application.start(arguments);
    return app.exec();
}
