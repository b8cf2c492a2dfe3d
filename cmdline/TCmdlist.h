#pragma once

#include "cmdline/CommandTable.h"
#include "cmdline/TTriggers.h"
#include "comms/events/HandlerChain.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class AliasList;
class CommandHost;
class Comport;
class TCmd;
class UserPrompt;

// The command line's interpreter: the pending list of slash commands, the
// waits that suspend it, the case table and the named triggers. Waits are
// port triggers; the list takes their events at the Waits stage of the
// line's trigger chains, ahead of a script and the window.
class TCmdlist : public QObject {
    Q_OBJECT
public:
    // An alias may expand into aliases this many levels deep.
    static constexpr int maxAliasDepth = 16;
    // Alias expansions one line may make in all (several lines per alias
    // multiply at every level).
    static constexpr int maxAliasExpansions = 256;

    enum class State { Idle, Running, Suspended };
    struct Wait {
        int timer = 0;
        int data = 0; // 0 for /WAIT
        qint64 ticks = 0;
        QString text;
    };
    struct CaseEntry {
        QString key;
        QString action;
    };

    TCmdlist(Comport &port, CommandHost &host, UserPrompt &prompt, const AliasList &aliases,
        QObject *parent = nullptr);
    ~TCmdlist() override;

    // A typed line: sent as it is when it holds no slash, else run as commands.
    void DoCommandLine(const QString &line);
    // A trigger action or a case branch: plain text is sent, a command line
    // is parsed and run once the current event handler has returned.
    void RunAction(const QString &text);
    void ParseLine(const QString &text);
    void RunPending();
    void ClearPending();
    // True when the handle was one of the list's waits (which then resumes).
    bool TimerTriggered(int handle);
    bool DataTriggered(int handle);
    // A named trigger fired with the data it captured.
    void TriggerPacket(const DataPacket *packet, const QByteArray &data);

    TTriggers &triggers() { return triggers_; }
    State state() const;
    // Commands waiting in the list.
    int pendingCount() const;
    const std::vector<Wait> &waits() const { return waits_; }
    const std::vector<CaseEntry> &caseTable() const { return caseTable_; }
    QString lastTriggerData() const { return lastTriggerData_; }
    void setLastTriggerData(const QString &data) { lastTriggerData_ = data; }

    // For the commands.
    CommandHost &host() { return host_; }
    UserPrompt &prompt() { return prompt_; }
    bool armWait(const QString &seconds);
    bool armWaitFor(const QString &text, const QString &seconds);
    void addCase(const QString &key, const QString &action);
    void evaluateCases();

private:
    void addCommand(CmdCode code, const QString &name, const QString &arguments);
    void expandAlias(const QString &word);
    int addTimer(const QString &seconds, qint64 &ticks);
    void removeWait(std::size_t index);
    void queueRunPending();

    Comport &port_;
    CommandHost &host_;
    UserPrompt &prompt_;
    const AliasList &aliases_;
    TTriggers triggers_;
    // Slots are emptied as their commands start to run; a command is also
    // held while it runs, so clearing the list never frees it under itself.
    std::vector<std::shared_ptr<TCmd>> pending_;
    bool error_ = false;
    bool running_ = false;
    std::vector<Wait> waits_;
    std::vector<CaseEntry> caseTable_;
    QString lastTriggerData_;
    int parseDepth_ = 0;
    int aliasDepth_ = 0;
    int aliasExpansions_ = 0;
    HandlerRegistration timerHandler_;
    HandlerRegistration dataHandler_;
};
