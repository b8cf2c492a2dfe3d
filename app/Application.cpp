/*
 * Builds the application object, which owns every long-lived part and binds them together. Members
 * are constructed in the header's declaration order, not the order of the initializer list, so
 * each initializer may only use members declared above it. Lambdas may name later members because
 * they run only after construction. Each replaceable service is either the one passed in
 * `Services` or a Qt default built here. The constructor body then wires signals. `create()` loads
 * settings and prepares the window. Work that must wait for the current handler is posted as a
 * custom event and dispatched in `handleMessage`.
 */
#include "app/Application.h"

#include "app/PostedMessage.h"
#include "base/ProgramDir.h"
#include "base/Version.h"
#include "base/ui/DesktopLauncher.h"
#include "base/ui/HelpViewer.h"
#include "base/ui/QtPrompt.h"
#include "comms/ui/LineDeviceDialog.h"
#include "comms/ui/Terminal.h"
#include "extras/ui/QtAdminDialogs.h"
#include "extras/ui/QtSoundPlayer.h"
#include "extras/ui/WaveSetupDialog.h"
#include "sessions/ui/QtEntryEditors.h"
#include "sessions/ui/QtQuickConnectDialogs.h"
#include "sessions/ui/TLookform.h"
#include "transfer/ui/QtTransferDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>

namespace {

// The service given, or else a Qt one made from args and kept in own.
template <typename Service, typename QtService, typename... Args>
Service &givenOr(Service *given, std::unique_ptr<Service> &own, Args &&...args)
{
    // A non-null given service wins, and `own` is left empty. That emptiness is what later code
    // tests to learn whether the Qt default was built here.
    if (given)
        return *given;
    // The `unique_ptr<QtService>` converts to `unique_ptr<Service>`, so `own` holds the concrete
    // Qt object while callers see only the interface.
    own = std::make_unique<QtService>(std::forward<Args>(args)...);
    return *own;
}

} // namespace

// For each null pointer in `services`, a Qt implementation is created on `&window_` and kept in
// its `unique_ptr` member. The reference members always end up bound to either the given service
// or that held one.
Application::Application(const Services &services, QObject *parent)
    : QObject(parent)
    // Nothing is logged before the application log's switch is read.
    , log_(QString(), false)
    , programDir_(ProgramDir::resolve())
    , prompt_(givenOr<UserPrompt, QtPrompt>(services.prompt, qtPrompt_, &window_))
    , help_(givenOr<HelpService, HelpViewer>(services.help, helpViewer_, &window_))
    , lookup_(givenOr<HostLookup, TLookform>(services.lookup, lookform_, &window_))
    , adminDialogs_(givenOr<AdminDialogs, QtAdminDialogs>(services.adminDialogs, qtAdminDialogs_, &window_))
    , launcher_(givenOr<DocumentLauncher, DesktopLauncher>(services.launcher, desktopLauncher_))
    , settings_(
          SettingsFolders::fromEnvironment(), log_, [this](const QString &text) { prompt_.warning(text); })
    , quickConnect_(givenOr<QuickConnectDialogs, QtQuickConnectDialogs>(
          services.quickConnect, qtQuickConnect_, &window_, ComDevices::fromSettings(settings_)))
    , transferDialogs_(givenOr<TransferDialogs, QtTransferDialogs>(services.transferDialogs,
          qtTransferDialogs_, &window_, TBatchUploadForm::Services{settings_, help_, launcher_}))
    , soundPlayer_(givenOr<SoundPlayer, QtSoundPlayer>(services.soundPlayer, qtSoundPlayer_, log_))
    , logging_(log_, port_, programDir_)
    , lights_(&port_)
    , phonebook_(QStringLiteral("Phone.Dat"), PhonebookEntry::fields(), PhonebookEntry::keyField())
    , adminLock_(settings_, prompt_, adminDialogs_, log_)
    , sounds_(&soundPlayer_)
    , iconPicker_(icons_, prompt_, log_, &window_)
    , keyboard_(terminalSession_, *window_.terminal(), port_, state_, settings_, log_, window_,
          window_.actions().keyboard)
    , menus_(window_, logging_, port_, launcher_, [this] { return keyboard_.settings(); })
    , termOptions_(window_, window_.actions().termOptions, settings_, log_, help_, keyboard_.settings(),
          fonts_, [this] { return adminLock_.AdminCheck(); })
    , protocolOptions_({engine_, settings_, state_, help_, &window_, window_.actions().transfers.options,
          [this] { return adminLock_.AdminCheck(); }, [this] { return menus_.showHints(); }})
    , lineSignals_(port_, window_, log_)
    , connect_(SessionParts{port_, state_, window_, lights_, log_, lookup_, prompt_, engine_, logging_,
          settings_, phonebook_, deviceList_,
          [this] {
              // `portNaming_` is only created in `create()`. Before that it is null, so a device
              // refresh requested during earlier wiring does nothing.
              if (portNaming_)
                  portNaming_->Getdevices();
          },
          modem_, dialer_, tapi_, quickConnect_, telnetFirewall_,
          [this] { protocolOptions_.ApplyEntryProtocolOptions(); }, [this] { transfers_.armForConnection(); },
          [this] { transfers_.removeForDisconnect(); },
          [this](const QString &path) { scripts_.StartScr(path); }, [this] { scripts_.stopRunning(); }})
    , transfers_(TransferParts{port_, engine_, state_, window_, log_, prompt_, transferDialogs_, settings_,
          directories_, programDir_, deviceList_, sounds_, launcher_,
          [this] { return protocolOptions_.switches(); }})
    , binary_({window_.actions().transfers, port_, window_, &window_, prompt_, directories_,
          [this](int id) { postMessage(PostedMessage::MsgFreeTransferWindow, id); }})
    , scripts_({window_.actions().scripts, port_, engine_, *window_.terminal(), binary_.sender(), window_,
          &window_, state_, settings_, directories_, phonebook_, log_, prompt_, help_,
          [this] { return adminLock_.AdminCheck(); },
          [this] { transfers_.removeAutoTrigger(QStringLiteral("Removing Auto Zmodem Trigger")); },
          [this] {
              // The automatic Zmodem start is re-armed only when its switch is on and the port is
              // open. With either missing, the trigger stays removed.
              if (protocolOptions_.switches().autoZmodem && port_.isOpen())
                  transfers_.EnableZmodemAutoStart();
          },
          [this](int what) { postMessage(PostedMessage::MsgPrint, what); }})
    , entryEditors_(std::make_unique<QtEntryEditors>(&window_,
          EntryEditorServices{state_, deviceList_, quickConnect_, settings_, prompt_, help_, icons_,
              ComDevices::fromSettings(settings_), [this] { return port_.isOpen(); },
              [this] { return menus_.showHints(); }, [this] { return directories_.scripts; },
              [this](int &index, QString &iconName) { return iconPicker_.choose(index, iconName); },
              [this](
                  const QString &lineDevice) { LineDeviceDialog::edit(&window_, programDir_, lineDevice); },
              [this](const QString &lineDevice) { tapi_.selectDevice(lineDevice); },
              [this] {
                  // The entry's protocol options are applied before the editor opens, so the
                  // dialog starts from them.
                  protocolOptions_.ApplyEntryProtocolOptions();
                  protocolOptions_.EditProtocolOptions();
              },
              [this](const QString &scriptFile) { return scripts_.editScript(scriptFile); }}))
    , phonebookWindow_({window_.actions().sessions,
          PhoneServices{phonebook_, state_, prompt_, help_, settings_, icons_, *entryEditors_,
              [this] { return adminLock_.AdminCheck(); }, [this] { return menus_.showHints(); },
              [this](int waitSeconds, int attempts) {
                  // The same wait and attempt count go to both the modem dialler and the telephony
                  // line, so either dialling path uses the phonebook's values.
                  dialer_.setRetrySeconds(waitSeconds);
                  dialer_.setMaxTries(attempts);
                  tapi_.setRetryWait(waitSeconds);
                  tapi_.setMaxAttempts(attempts);
              }},
          connect_, &window_, [this](bool enabled) { window_.setToolBarEnabled(enabled); },
          [this] {
              if (portNaming_)
                  portNaming_->Getdevices();
          },
          [this] { keyboard_.SetKeyEmulator(); }})
{
    // The port and the telephony line each get the device override read from settings.
    // `fromSettings` is called once for each.
    port_.setDeviceOverride(ComDevices::fromSettings(settings_));
    tapi_.setDeviceOverride(ComDevices::fromSettings(settings_));
    // `qtAdminDialogs_` is non-null only when `givenOr` built a `QtAdminDialogs`. Only then is the
    // downcast of `adminDialogs_` valid; a given service may be another type.
    if (qtAdminDialogs_)
        static_cast<QtAdminDialogs &>(adminDialogs_).setHelp(&help_);
    // Wiring runs only after every member exists, because the connections reach across all of
    // them.
    wireSession();
    wirePorts();
    wireModem();
    wireTransfers();
    // Keystrokes typed in the terminal are forwarded to the script controller.
    connect(&keyboard_, &KeyboardController::typed, &scripts_, &ScriptController::typed);
    // A script's close request goes through the window's normal close, so `closeQuery` and
    // `closeForm` still run.
    connect(&scripts_, &ScriptController::closeRequested, &window_, &QWidget::close);
}

// Defined here rather than in the header so the owned services are destroyed where their complete
// types are visible. `std::unique_ptr` needs that for the forward-declared classes.
Application::~Application() = default;

// The main window's creation, in order; the log lines tell how far a start
// got.
void Application::create()
{
    // Steps run in order: later ones read directories and options loaded by earlier ones.
    window_.setWindowTitle(Tarnex::applicationTitle());
    // Printing arrives with the capture and print controller.
    window_.actions().window.ftp->setVisible(false);
    state_.setHangupPending(false);
    // A missing alias file gives no aliases.
    aliases_.load(AliasList::fileIn(programDir_));
    // The log's switch is read before its first line, so a log switched off
    // is never touched; the protocol history and the port's log follow
    // their own switches.
    log_.setAppend(false);
    // Both stamps are set before `logging_.load`, so the first line written carries date and time.
    log_.setDateStamp(true);
    log_.setTimeStamp(true);
    logging_.load(settings_);
    log_.write(QStringLiteral("Current Dir=") + programDir_);
    log_.write(QStringLiteral("Loading Icons"));
    // Unreadable files are left out; the others are all loaded.
    if (!icons_.LoadIcons(programDir_ + QStringLiteral("Icons"))) {
        for (const QString &file : icons_.skippedFiles())
            log_.write(QStringLiteral("Error loading icons: ") + file);
        prompt_.warning(QStringLiteral("Error loading icons"));
    }
    // The macro bank creates its lists here, and logs "Lists Created", once
    // it exists; the device list is built at start-up.
    // The terminal font is bundled and loaded for this process only; nothing
    // is copied into a system folder.
    state_.setOnline(false);
    log_.write(QStringLiteral("Entering TermFont"));
    // The terminal's font, colours, emulation and grid, then the keyboard
    // options and the emulator on the map file in the program folder.
    termOptions_.GetTermFOnt();
    // Protocol options, the status window's brief mode and the keyboard map are loaded before the
    // flat settings, which set the directories used below.
    protocolOptions_.LoadProtocolOptions();
    protocolStatus_->loadBrief(settings_);
    keyboard_.load(programDir_);
    loadFlatSettings();
    // `directories_` is only filled by `loadFlatSettings`, so this log line and the phonebook path
    // must come after it.
    log_.write(QStringLiteral("Setting sound dir to: ") + directories_.sounds);
    phonebook_.setFileName(directories_.phonebook + QStringLiteral("Phone.Dat"));
    // Created only now because it needs `directories_.phonebook`. Until this line `portNaming_` is
    // null.
    portNaming_ = std::make_unique<PortNaming>(
        PortNaming::Parts{phonebook_, deviceList_, port_, log_, prompt_,
            [this] { return adminLock_.AdminCheck(); }, [this] { return tapi_.devices(); }},
        directories_.phonebook);
    log_.write(QStringLiteral("Terminal settings loaded"));
    // The "what's new" help shows on the first start only. Writing true makes later starts skip
    // it.
    if (!settings_.read(Setting::ShowNew690)) {
        help_.showHelp(HelpService::whatIsNew);
        settings_.write(Setting::ShowNew690, true);
    }
    window_.terminal()->clearScreenAndBuffer();
    window_.actions().window.status->setVisible(true);
    // Sizing runs after the screen and buffer are cleared and the status bar is shown, so both are
    // counted.
    termOptions_.SizeWindowToTerminal();
    // MsgStartup is posted by start(), once the window is shown. The
    // command-line interpreter and the trigger list are created here by
    // their controllers.
}

// The flat settings this part of the program owns; the terminal, keyboard
// and logging options load their own.
void Application::loadFlatSettings()
{
    // The saved frame is applied as stored, with no check that it lies on a screen.
    const int left = settings_.read(Setting::MainformL);
    const int top = settings_.read(Setting::MainformT);
    const int width = settings_.read(Setting::MainformW);
    const int height = settings_.read(Setting::MainformH);
    window_.setGeometry(left, top, width, height);
    // Only 2 (maximised) is restored. A saved 1 (minimised) starts as a normal window at the saved
    // frame.
    if (settings_.read(Setting::WindowState) == 2)
        window_.setWindowState(Qt::WindowMaximized);
    menus_.load(settings_);
    // Loading may tell the user something through the prompt, for example about a folder it could
    // not use.
    directories_ = Directories::load(
        settings_, programDir_, [this](const QString &text) { prompt_.information(text); });
    telnetFirewall_ = TelnetFirewall::load(settings_);
    sounds_.load(settings_, directories_.sounds);
}

void Application::saveFlatSettings()
{
    // `normalGeometry` gives the restored frame, so a maximised window still saves its normal size
    // and place.
    const QRect frame = window_.normalGeometry();
    settings_.write(Setting::MainformL, frame.left());
    settings_.write(Setting::MainformT, frame.top());
    settings_.write(Setting::MainformW, frame.width());
    settings_.write(Setting::MainformH, frame.height());
    // Encodes 2 for maximised, 1 for minimised and 0 otherwise; `loadFlatSettings` reads the same
    // codes.
    settings_.write(Setting::WindowState, window_.isMaximized() ? 2 : window_.isMinimized() ? 1 : 0);
    directories_.save(settings_);
    termOptions_.SaveTermFont();
    protocolOptions_.saveSwitches();
    keyboard_.save();
    logging_.save(settings_);
    menus_.save(settings_);
    telnetFirewall_.save(settings_);
    sounds_.save(settings_);
    protocolStatus_->saveBrief(settings_);
}

void Application::wireSession()
{
    const WindowActions &actions = window_.actions().window;
    connect(&keyboard_, &KeyboardController::helpRequested, this,
        [this](int context) { help_.showHelp(context); });
    connect(&menus_, &ShellMenus::helpRequested, this, [this](int context) { help_.showHelp(context); });
    // The five lamps are redrawn from the new state on every change.
    connect(&lights_, &StatusLights::changed, &window_, [this](const StatusLights::State &lit) {
        window_.showLights(lit.dcd, lit.cts, lit.dsr, lit.rxd, lit.txd);
    });
    // The key emulation name is normalised and stored in the keyboard settings first, then applied
    // to the key emulator from there. The terminal emulation is set directly from `term`.
    connect(&connect_, &ConnectController::emulationsChosen, this, [this](const QString &key, int term) {
        window_.terminal()->setScrollBack(false);
        keyboard_.settings().emulationType = KeyboardSettings::normalisedType(key);
        terminalSession_.keyEmu().setEmulation(keyboard_.settings().emulationType);
        terminalSession_.termemu().setEmulation(term);
    });
    // Skipped when an exit is already under way, since that path closes the window itself.
    connect(&connect_, &ConnectController::connectionLost, this, [this] {
        if (termOptions_.options().exitOnDisconnect && !state_.exiting())
            window_.close();
    });
    connect(&connect_, &ConnectController::connectSound, this, [this] { sounds_.connected(); });
    connect(&connect_, &ConnectController::disconnectSound, this, [this] { sounds_.disconnected(); });
    actions.sounds->setEnabled(true);
    connect(actions.sounds, &QAction::triggered, this,
        [this] { WaveSetupDialog::Waves1Click(sounds_, prompt_, help_, &window_); });
    const SessionActions &session = window_.actions().sessions;
    session.hangup->setEnabled(true);
    // The menu entry and the toolbar button both end in `Hangup1Click`.
    connect(session.hangup, &QAction::triggered, &connect_, &ConnectController::Hangup1Click);
    session.hangButton->setEnabled(true);
    connect(session.hangButton, &QToolButton::clicked, &connect_, &ConnectController::Hangup1Click);
    actions.adminPassword->setEnabled(true);
    connect(actions.adminPassword, &QAction::triggered, this, [this] { adminLock_.AdminPassword1Click(); });
    actions.help->setEnabled(true);
    connect(actions.help, &QAction::triggered, this, [this] { help_.showHelp(HelpService::contents); });
    // Exit first goes through `exitClicked`. The window then asks `closeQuery` whether it may
    // close, and `closed` runs `closeForm`.
    connect(&window_, &TMainform::exitClicked, this, &Application::exitClicked);
    window_.setCloseQuery([this] { return closeQuery(); });
    connect(&window_, &TMainform::closed, this, &Application::closeForm);
    // Posted rather than called, so the window closes only after the keyboard's own handler has
    // returned.
    connect(&keyboard_, &KeyboardController::closeRequested, this,
        [this] { postMessage(PostedMessage::MsgClose, 0); });
    // Ticks once a second; `tickClock` ignores ticks while offline.
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, &Application::tickClock);
    clock_.start();
}

// The time since the connection came up, while online; offline the clock
// keeps its last value.
void Application::tickClock()
{
    // Offline ticks return early, so the clock display keeps its last value.
    if (!state_.online())
        return;
    // `qMax` keeps the count at zero if the start time lies ahead of the current time.
    const qint64 seconds = qMax<qint64>(0, state_.connectStart().secsTo(QDateTime::currentDateTime()));
    // Formats hours, minutes and seconds as two digits each. For example, 3725 s gives 01:02:05.
    // Hours wrap at 24, so 90000 s shows 01:00:00.
    window_.setClock(QStringLiteral("%1:%2:%3")
                         .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
                         .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                         .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void Application::postMessage(uint number, int param)
{
    // Qt takes ownership of the posted event and deletes it after delivery. Handling happens on a
    // later pass of the event loop.
    QCoreApplication::postEvent(this, new PostedMessageEvent(number, param));
}

bool Application::event(QEvent *event)
{
    // Any other event type falls through to the base class unchanged.
    if (event->type() != PostedMessageEvent::eventType())
        return QObject::event(event);
    const auto *message = static_cast<PostedMessageEvent *>(event);
    handleMessage(message->number(), message->param());
    return true;
}

void Application::handleMessage(uint number, int param)
{
    switch (number) {
    case PostedMessage::MsgHangup:
        connect_.Hangup1Click();
        break;
    case PostedMessage::MsgStartup:
        // Uses the arguments stored by `start`, since a posted message carries only a number and
        // an int.
        runStartup(arguments_);
        break;
    case PostedMessage::MsgClose:
        window_.close();
        break;
    case PostedMessage::MsgDialNext:
        connect_.DialNext();
        break;
    case PostedMessage::MsgUploadDialog:
        transfers_.UploadDialog();
        break;
    case PostedMessage::MsgFreeTransferWindow:
        // `param` is the id of the binary send's progress window to release.
        binary_.freeTransferWindow(param);
        break;
    default:
        // The dialler, the command line, printing and transfers answer
        // their messages here once they exist.
        log_.write(QStringLiteral("Message %1 (%2) not handled yet").arg(number).arg(param));
        break;
    }
}
