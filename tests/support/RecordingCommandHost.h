#pragma once

#include "cmdline/CommandHost.h"
#include "comms/line/Comport.h"

#include <QStringList>

// The command line's view of the program, recording every request. Lines
// sent are recorded and, when a port is given, put on it with CR.
class RecordingCommandHost : public CommandHost {
public:
    QStringList notices;
    QStringList sent;
    // Every other request, as "dial NAME", "hang", "close", "help",
    // "print window", "print buffer", "capture FILE", "clear", "aliases".
    QStringList requests;
    bool open = true;
    Comport *port = nullptr;

    void DisplayTerm(const QString &text) override { notices << text; }
    bool lineOpen() const override { return port ? port->isOpen() : open; }
    void sendLine(const QString &text) override
    {
        sent << text;
        if (port)
            port->putString(text + QStringLiteral("\r"));
    }
    void dial(const QString &entryName) override { requests << QStringLiteral("dial ") + entryName; }
    void hangUp() override { requests << QStringLiteral("hang"); }
    void requestClose() override { requests << QStringLiteral("close"); }
    void showHelpContents() override { requests << QStringLiteral("help"); }
    void printWindow() override { requests << QStringLiteral("print window"); }
    void printBuffer() override { requests << QStringLiteral("print buffer"); }
    void captureScreen(const QString &fileName) override
    {
        requests << QStringLiteral("capture ") + fileName;
    }
    void clearTerminal() override { requests << QStringLiteral("clear"); }
    void editAliases() override { requests << QStringLiteral("aliases"); }
};
