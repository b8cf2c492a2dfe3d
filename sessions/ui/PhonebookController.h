#pragma once

#include "sessions/ui/SessionActions.h"
#include "sessions/ui/TPhone.h"

#include <QObject>

#include <functional>

class ConnectController;
class QWidget;

// "&Connections" and the "#" button: the Sessions window, then the entries
// chosen there dialled.
class PhonebookController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        SessionActions actions;
        // The Sessions window's stores, dialogs and checks.
        PhoneServices services;
        ConnectController &connector;
        // The window: its parent, and its tool bar enabled again afterwards.
        QWidget *window;
        std::function<void(bool enabled)> setToolBarEnabled;
        // Builds the device list when it is empty and the port is closed.
        std::function<void()> Getdevices;
        // The keyboard emulator as the current entry asks for it.
        std::function<void()> SetKeyEmulator;
    };

    explicit PhonebookController(Parts parts, QObject *parent = nullptr);

    void PhoneBook1Click();

private:
    Parts parts_;
};
