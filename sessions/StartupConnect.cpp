/*
 * Runs a start-up plan through the connect controller: it shows the plan's notices, then performs
 * each step in order. A failed port open or TCP connect stops the remaining steps. Every other
 * step lets the plan go on whether it succeeds or not.
 */
#include "sessions/StartupConnect.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "comms/line/HostResolver.h"
#include "sessions/ConnectController.h"
#include "sessions/SessionState.h"
#include "sessions/StartupCommand.h"
#include "sessions/store/RecordStore.h"

StartupConnect::StartupConnect(
    ConnectController &connect, SessionState &state, MainView &view, RecordStore &phonebook, TLog &log)
    : connect_(connect)
    , state_(state)
    , view_(view)
    , phonebook_(phonebook)
    , log_(log)
{ }

void StartupConnect::run(const StartupPlan &plan, const QString &autoStartSession)
{
    using Step = StartupPlan::Step;
    for (const QString &notice : plan.notices)
        view_.DisplayTerm(notice);
    for (const Step step : plan.steps) {
        switch (step) {
        case Step::ConnectHost:
            connectHost(plan);
            break;
        case Step::CannotConnect:
            connect_.Showcant();
            break;
        case Step::DialEntry:
            dialEntry(plan.entryName);
            break;
        case Step::OpenPort:
            // For example, a plan of OpenPort then RunScript runs no script when the port cannot
            // be opened.
            if (!connect_.openDirect(plan.serialLine))
                return;
            break;
        case Step::ConnectTcp:
            // Skipped when an earlier step already brought the session online.
            if (!state_.online() && !connectTcp(plan))
                return;
            break;
        case Step::RunScript:
            connect_.runNamedScript(plan.scriptName);
            break;
        case Step::AutoStart:
            if (!autoStartSession.isEmpty())
                dialEntry(autoStartSession);
            break;
        }
    }
}

bool StartupConnect::dialEntry(const QString &name)
{
    // An unknown entry name is skipped without a message.
    if (!phonebook_.exists(name))
        return false;
    state_.setCurrentEntry(PhonebookEntry(phonebook_.read(name)), name);
    connect_.DoDialer();
    return true;
}

void StartupConnect::connectHost(const StartupPlan &plan)
{
    QString address = plan.host;
    if (plan.lookUpHost) {
        const std::optional<QString> found = connect_.Lookup(plan.host);
        // A failed lookup ends the step silently. An unresolved result shows the Cannot connect
        // warning.
        if (!found)
            return;
        address = *found;
    }
    if (address == HostResolver::unresolved) {
        connect_.Showcant();
        return;
    }
    connect_.DoAttempt(address, plan.port);
}

bool StartupConnect::connectTcp(const StartupPlan &plan)
{
    // Unlike connectHost, this always looks the host up. An unresolved result is reported in the
    // terminal rather than as a warning, and it stops the plan.
    const std::optional<QString> address = connect_.Lookup(plan.tcpLine.host);
    if (!address)
        return false;
    if (*address == HostResolver::unresolved) {
        view_.DisplayTerm(QStringLiteral("Cannot connect"));
        return false;
    }
    // The numeric port is passed as text, because DoAttempt takes a service string.
    connect_.DoAttempt(*address, QString::number(plan.tcpLine.port));
    view_.setTerminalActive(true);
    return true;
}
