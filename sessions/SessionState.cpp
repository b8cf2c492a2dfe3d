/*
 * Keeps the connect time in step with the online flag.
 */
#include "sessions/SessionState.h"

void SessionState::setOnline(bool online)
{
    // Only a change from offline to online restarts the clock. markConnected always restarts it.
    if (online && !online_)
        connectStart_ = QDateTime::currentDateTime();
    online_ = online;
}

void SessionState::markConnected()
{
    connectStart_ = QDateTime::currentDateTime();
    online_ = true;
}

void SessionState::setCurrentEntry(const PhonebookEntry &entry, const QString &name)
{
    entry_ = entry;
    sessionName_ = name;
}
