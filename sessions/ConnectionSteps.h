#pragma once

#include "comms/events/HandlerChain.h"

#include <QObject>
#include <QTimer>

#include <vector>

struct SessionParts;

// What every kind of connection does on the open line: the steps after it
// opens and when it ends, the startup script, the abort-on-carrier-loss
// option, the phonebook entry's Last stamp, and the line's own events that
// end a connection whatever its kind (carrier, disconnect, socket error).
class ConnectionSteps : public QObject {
    Q_OBJECT
public:
    explicit ConnectionSteps(SessionParts &parts, QObject *parent = nullptr);

    SessionParts &parts() { return parts_; }

    // How long after a socket error the port is closed.
    static constexpr int closePortDelayMs = 1000;
    // How long after a dialled connection its startup script starts.
    static constexpr int scriptDelayMs = 50;
    // Modem-status mask of the carrier detect line.
    static constexpr int dcdMask = 128;
    static constexpr int answerRings = 2;

    // Watches the carrier, arms the transfer triggers, starts an answering
    // entry's script and turns the lights on.
    void Postopen();
    void RemoveTriggers();

    QString startupScript() const { return startupScript_; }
    void setStartupScript(const QString &path) { startupScript_ = path; }
    void startStartupScript() { startScript(startupScript_); }
    // The startup script a moment from now.
    void startStartupScriptSoon() { scriptTimer_.start(); }
    void startScript(const QString &path);
    void stopScript();
    void armTransferTriggers();
    void applyEntryProtocolOptions();

    // Off while a direct or TCP connection lasts, restored when it ends.
    void SaveAbortNoCarrierState();
    void restoreAbortNoCarrier();

    // The serial line in the status bar.
    void DisplayCom();
    // Stops watching the line and puts every light out.
    void Shutofflights();
    void ShowAutoAnswer();
    bool answerMode() const;
    void stampLastConnect();
    // The current entry written back to the phonebook.
    void writeEntryBack();
    // The carrier dropped (DCD off, or NO CARRIER from a modem on a line
    // that cannot report DCD).
    void carrierLost();
    // Closes the port a moment from now.
    void closePortSoon() { closePortTimer_.start(); }

signals:
    void connectSound();
    void disconnectSound();
    void connectionLost();
    void dialNextRequested();
    // RemoveTriggers ran: the kinds take out their own.
    void triggersRemoved();

private:
    void disconnected();
    void socketError(int code);
    void carrierChanged(int handle);
    void closePortTimerFired();

    SessionParts &parts_;
    QTimer closePortTimer_;
    // Starts the startup script a moment after a dialled call comes up.
    QTimer scriptTimer_;
    std::vector<HandlerRegistration> handlers_;
    int carrierTrigger_ = 0;
    bool savedAbortNoCarrier_ = false;
    bool abortNoCarrierSaved_ = false;
    QString startupScript_;
};
