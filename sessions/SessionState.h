#pragma once

#include "sessions/PhonebookEntry.h"

#include <QDateTime>
#include <QStringList>

// How the current connection was made.
enum class ConnectionKind : quint8 {
    None = 0,
    ModemDial = 1,
    ModemAnswer = 2,
    TcpClient = 3,
    TcpServer = 4,
    Direct = 5
};

// Phonebook entries chosen together and dialled one after another.
struct DialQueueState {
    QStringList names;
    int index = 0;
    int passesLeft = 0;
    bool active = false;

    bool operator==(const DialQueueState &) const = default;
};

// The program-wide session state, one object for the whole run. The
// controllers change it and tell the window what to show, as each
// connection kind shows its own texts.
class SessionState {
public:
    bool online() const { return online_; }
    // Going online also sets the connect time the clock counts from.
    void setOnline(bool online);
    // The connection is up now: online, and the clock starts again.
    void markConnected();
    QDateTime connectStart() const { return connectStart_; }

    ConnectionKind connectionKind() const { return kind_; }
    void setConnectionKind(ConnectionKind kind) { kind_ = kind; }
    bool viaTapi() const { return viaTapi_; }
    void setViaTapi(bool on) { viaTapi_ = on; }

    // The entry loaded for the current or last connection, and its name.
    const PhonebookEntry &currentEntry() const { return entry_; }
    QString currentSessionName() const { return sessionName_; }
    void setCurrentEntry(const PhonebookEntry &entry, const QString &name);
    // The entry buffer alone (the name is also the phonebook window's
    // remembered selection and changes on its own).
    void setCurrentEntry(const PhonebookEntry &entry) { setCurrentEntry(entry, sessionName_); }
    void setCurrentSessionName(const QString &name) { setCurrentEntry(entry_, name); }

    const DialQueueState &dialQueue() const { return dialQueue_; }
    void setDialQueue(const DialQueueState &queue) { dialQueue_ = queue; }

    bool hangupPending() const { return hangupPending_; }
    void setHangupPending(bool on) { hangupPending_ = on; }
    bool exiting() const { return exiting_; }
    void setExiting(bool on) { exiting_ = on; }
    bool scriptRunning() const { return scriptRunning_; }
    void setScriptRunning(bool on) { scriptRunning_ = on; }

private:
    bool online_ = false;
    QDateTime connectStart_;
    ConnectionKind kind_ = ConnectionKind::None;
    bool viaTapi_ = false;
    PhonebookEntry entry_;
    QString sessionName_;
    DialQueueState dialQueue_;
    bool hangupPending_ = false;
    bool exiting_ = false;
    bool scriptRunning_ = false;
};
