/*
 * Keeps the logging switches. The application log's on state lives in TLog itself, and the
 * protocol history is a file name handed to the ProtLog. COM port logging and tracing are flags
 * that reach the port only through StartLogging. load and save carry all four through
 * SettingsStore.
 */
#include "sessions/LoggingOptions.h"

#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "base/settings/SettingsTable.h"
#include "comms/line/Comport.h"
#include "comms/transfer/ProtLog.h"

LoggingOptions::LoggingOptions(TLog &log, Comport &port, const QString &programDir)
    : log_(log)
    , port_(port)
    , programDir_(programDir)
{
    // programDir_ is joined as it stands, so it must end in a separator for these files to land
    // inside it.
    log_.setFileName(programDir_ + QStringLiteral("tarnexlog.txt"));
    port_.setLogFolder(programDir_);
}

void LoggingOptions::load(SettingsStore &store)
{
    // The log is off while the switch is read, so a disabled log is never opened.
    log_.setEnabled(false);
    const bool appLog = store.read(Setting::AppLog);
    setProtocolLogging(store.read(Setting::LogProt));
    portLogging_ = store.read(Setting::LogCom);
    portTracing_ = store.read(Setting::TraceCom);
    log_.setEnabled(appLog);
}

void LoggingOptions::save(SettingsStore &store) const
{
    store.write(Setting::AppLog, applicationLogging());
    store.write(Setting::LogProt, protocolLogging());
    store.write(Setting::LogCom, portLogging_);
    store.write(Setting::TraceCom, portTracing_);
}

void LoggingOptions::setApplicationLogging(bool on)
{
    log_.setEnabled(on);
}

bool LoggingOptions::applicationLogging() const
{
    return log_.enabled();
}

void LoggingOptions::setProtocolLogging(bool on)
{
    // Switching off gives an empty file name. The name is kept so that a ProtLog attached later
    // gets it too.
    historyFile_ = on ? programDir_ + QStringLiteral("prot.txt") : QString();
    applyHistory();
}

void LoggingOptions::attachHistory(ProtLog *history)
{
    history_ = history;
    applyHistory();
}

void LoggingOptions::applyHistory()
{
    if (history_)
        history_->setFileName(historyFile_);
}

void LoggingOptions::setComportLogging(bool on)
{
    portLogging_ = on;
    portTracing_ = on;
}

void LoggingOptions::StartLogging()
{
    port_.setLogging(portLogging_ ? LogState::On : LogState::Off);
    port_.setTracing(portTracing_ ? LogState::On : LogState::Off);
}

void LoggingOptions::StopLogging()
{
    port_.setLogging(LogState::Dump);
    port_.setTracing(LogState::Dump);
}
