#pragma once

#include "app/Services.h"
#include "app/ShellMenus.h"
#include "app/TMainform.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "cmdline/AliasList.h"
#include "comms/line/Comport.h"
#include "comms/line/StatusLights.h"
#include "comms/modem/Dialer.h"
#include "comms/modem/Modem.h"
#include "comms/telephony/TapiLine.h"
#include "comms/terminal/TerminalSession.h"
#include "comms/transfer/ProtocolEngine.h"
#include "comms/ui/CallProgressWindow.h"
#include "comms/ui/DialProgressWindow.h"
#include "comms/ui/ProtocolStatusWindow.h"
#include "extras/AdminLock.h"
#include "extras/Directories.h"
#include "extras/EventSounds.h"
#include "extras/ui/SessionIcons.h"
#include "extras/ui/TIMForm.h"
#include "script/ui/ScriptController.h"
#include "sessions/ConnectController.h"
#include "sessions/DeviceList.h"
#include "sessions/LineSignals.h"
#include "sessions/LoggingOptions.h"
#include "sessions/PortNaming.h"
#include "sessions/SessionState.h"
#include "sessions/TelnetFirewall.h"
#include "sessions/store/RecordStore.h"
#include "sessions/ui/PhonebookController.h"
#include "terminal/ui/KeyboardController.h"
#include "terminal/ui/QtFontChooser.h"
#include "terminal/ui/TermOptionsController.h"
#include "transfer/TransferController.h"
#include "transfer/ui/BinaryTransferController.h"
#include "transfer/ui/ProtocolOptionsController.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class AdminDialogs;
class DocumentLauncher;
class EntryEditors;
class HelpService;
class HostLookup;
class QuickConnectDialogs;
class SoundPlayer;
class TransferDialogs;
class UserPrompt;

// Builds the long-lived parts once, binds the features to each other and to
// the window, and runs start-up and close in their fixed order.
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(const Services &services = {}, QObject *parent = nullptr);
    ~Application() override;

    TMainform &window() { return window_; }
    Comport &port() { return port_; }
    TerminalSession &terminalSession() { return terminalSession_; }
    KeyboardController &keyboard() { return keyboard_; }
    SessionState &state() { return state_; }
    TLog &log() { return log_; }
    SettingsStore &settings() { return settings_; }
    ProtocolEngine &engine() { return engine_; }
    // The protocol options and the two transfer switches.
    ProtocolOptionsController &protocolOptions() { return protocolOptions_; }
    const Directories &directories() const { return directories_; }
    EventSounds &sounds() { return sounds_; }
    const AliasList &aliases() const { return aliases_; }
    SessionIcons &icons() { return icons_; }
    // "Session Icons", for the phonebook entry editors.
    TIMForm &iconPicker() { return iconPicker_; }
    LoggingOptions &logging() { return logging_; }
    // The password lock in front of the configuration commands.
    AdminLock &adminLock() { return adminLock_; }
    TelnetFirewall &telnetFirewall() { return telnetFirewall_; }
    // Uploads, downloads and the automatic Zmodem start.
    TransferController &transfers() { return transfers_; }
    // The script menu, the running script and the recorder.
    ScriptController &scripts() { return scripts_; }
    // The engine's status window while a transfer runs.
    ProtocolStatusWindow &protocolStatus() { return *protocolStatus_; }
    // The raw file send, also for scripts and the automation object.
    BinarySend &binarySend() { return binary_.sender(); }

    // Runs the window's creation steps, shows it and runs the deferred
    // start-up with the program's parameters (without the program name)
    // once it is shown.
    void start(const QStringList &arguments);
    // Closes the window the usual way but without a question: for a
    // session manager, a closed terminal or kill.
    void closeWithoutAsking();
    // Posts one of the window's messages (PostedMessage); it is handled
    // after the current handler returns, whatever the state then.
    void postMessage(uint number, int param);

signals:
    // The deferred start-up (the command line included) is done.
    void startupFinished();

protected:
    bool event(QEvent *event) override;

private:
    void create();
    void wireSession();
    void wirePorts();
    void wireModem();
    void wireTransfers();
    void resetProtocolStatus();
    void loadFlatSettings();
    void saveFlatSettings();
    void handleMessage(uint number, int param);
    void runStartup(const QStringList &arguments);
    void exitClicked();
    bool closeQuery();
    void closeForm();
    void tickClock();

    TLog log_;
    QString programDir_;
    Comport port_;
    TerminalSession terminalSession_{port_};
    TMainform window_{terminalSession_};
    // Each service is the one given, or the Qt one held here.
    std::unique_ptr<UserPrompt> qtPrompt_;
    UserPrompt &prompt_;
    std::unique_ptr<HelpService> helpViewer_;
    HelpService &help_;
    std::unique_ptr<HostLookup> lookform_;
    HostLookup &lookup_;
    std::unique_ptr<AdminDialogs> qtAdminDialogs_;
    AdminDialogs &adminDialogs_;
    std::unique_ptr<DocumentLauncher> desktopLauncher_;
    DocumentLauncher &launcher_;
    SettingsStore settings_;
    std::unique_ptr<QuickConnectDialogs> qtQuickConnect_;
    QuickConnectDialogs &quickConnect_;
    std::unique_ptr<TransferDialogs> qtTransferDialogs_;
    TransferDialogs &transferDialogs_;
    std::unique_ptr<SoundPlayer> qtSoundPlayer_;
    SoundPlayer &soundPlayer_;

    ProtocolEngine engine_;
    Modem modem_{port_};
    Dialer dialer_{modem_};
    TapiLine tapi_{port_, modem_, programDir_};
    LoggingOptions logging_;
    SessionState state_;
    DialProgressWindow dialWindow_{&window_};
    CallProgressWindow callWindow_{&window_};
    StatusLights lights_;
    RecordStore phonebook_;
    AdminLock adminLock_;
    Directories directories_;
    EventSounds sounds_;
    AliasList aliases_;
    SessionIcons icons_;
    TIMForm iconPicker_;
    KeyboardController keyboard_;
    ShellMenus menus_;
    QtFontChooser fonts_;
    TermOptionsController termOptions_;
    ProtocolOptionsController protocolOptions_;
    DeviceList deviceList_;
    std::unique_ptr<PortNaming> portNaming_;
    TelnetFirewall telnetFirewall_;
    LineSignals lineSignals_;
    ConnectController connect_;
    TransferController transfers_;
    BinaryTransferController binary_;
    ScriptController scripts_;
    std::unique_ptr<EntryEditors> entryEditors_;
    PhonebookController phonebookWindow_;
    std::unique_ptr<ProtocolStatusWindow> protocolStatus_;
    QTimer clock_;
    bool askBeforeClosing_ = true;
    bool closed_ = false;
    QStringList arguments_;
};
