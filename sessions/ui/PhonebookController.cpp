/*
 * Opens the Sessions window from the "&Connections" action or the "#" button, both enabled and
 * wired in the constructor. On a dial result it hands the queued entry names to the connector.
 */
#include "sessions/ui/PhonebookController.h"

#include "sessions/ConnectController.h"
#include "sessions/SessionState.h"

#include <QAction>
#include <QToolButton>

PhonebookController::PhonebookController(Parts parts, QObject *parent)
    : QObject(parent)
    , parts_(std::move(parts))
{
    parts_.actions.connections->setEnabled(true);
    connect(parts_.actions.connections, &QAction::triggered, this, &PhonebookController::PhoneBook1Click);
    parts_.actions.dialButton->setEnabled(true);
    connect(parts_.actions.dialButton, &QToolButton::clicked, this, &PhonebookController::PhoneBook1Click);
}

void PhonebookController::PhoneBook1Click()
{
    parts_.Getdevices();
    TPhone phonebook(parts_.services, parts_.window);
    // A rejected window leaves the tool bar and key emulator as they were. An accepted one or a
    // dial result enables the tool bar again and sets the key emulator.
    const int result = phonebook.exec();
    if (result == QDialog::Rejected)
        return;
    if (result == TPhone::dialResult)
        parts_.connector.dialEntries(parts_.services.state.dialQueue().names);
    parts_.setToolBarEnabled(true);
    parts_.SetKeyEmulator();
}
