// The script menu: running, stopping, the editor and the recorder.
#include "app/Application.h"

#include "app/PostedMessage.h"
#include "comms/ui/Terminal.h"
#include "script/ScriptError.h"
#include "script/ScriptFileText.h"
#include "script/ui/TScrDialog.h"
#include "script/ui/Tscredit.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qsizetype entryScriptLength = 80;

} // namespace

// Connects the five script menu entries to their handlers, then hands the script engine the port,
// the protocol engine, the terminal and file-sender links, a print poster and a log sink. Run1,
// NewEdit1 and Record1 are enabled here, while ScriptStop1 and HaltRecord1 keep the disabled state
// that buildMenu gave them until setScriptMenu changes it.
void Application::wireScripts()
{
    // Looks up a menu entry by object name, connects its triggered signal to a member handler and
    // returns the action so the caller can enable it.
    const auto entry = [this](const char *name, void (Application::*handler)()) {
        QAction *action = window_.entry(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    entry("Run1", &Application::Run1Click)->setEnabled(true);
    entry("ScriptStop1", &Application::Stop1Click);
    entry("NewEdit1", &Application::Edit1Click)->setEnabled(true);
    entry("Record1", &Application::Record1Click)->setEnabled(true);
    entry("HaltRecord1", &Application::HaltRecord1Click);
    // The lambda reads Append1's check state each time it is called, so the links use the option
    // as it stands then, not as it stood at wiring time.
    scriptLinks_ = std::make_unique<ScriptWindowLinks>(*window_.terminal(), *binarySend_,
        [this] { return window_.entry(QStringLiteral("Append1"))->isChecked(); });
    script_.setComPort(&port_);
    script_.setProtocol(&engine_);
    // scriptLinks_ serves as both terminal and file sender, and script_ receives only raw
    // pointers, so scriptLinks_ must stay alive while a script can run.
    script_.setTerminal(scriptLinks_.get());
    script_.setFileSender(scriptLinks_.get());
    // Print requests are posted as MsgPrint rather than handled inline, so they run after the
    // script's current handler has returned.
    script_.setPrintPoster([this](int what) { postMessage(PostedMessage::MsgPrint, what); });
    script_.setLogSink([this](const QString &line) { log_.write(line); });
    connect(&script_, &TScript::OnScriptFinish, this, &Application::Scr1ScriptFinish);
    connect(&script_, &TScript::closeRequested, &window_, &QWidget::close);
    connect(&keyboard_, &KeyboardController::typed, this, [this](char character) {
        recorder_.typed(character, [this] {
            const ScreenModel &screen = terminalSession_.screen();
            return screen.lineText(screen.firstVisibleLine() + screen.cursorRow());
        });
    });
}

// Idle, recording or running (busy and not recording).
void Application::setScriptMenu(bool recording, bool running)
{
    // For example, setScriptMenu(true, false) leaves only Halt Record enabled among the five
    // entries, and setScriptMenu(false, false) enables only Run, New / Edit and Record.
    const bool idle = !recording && !running;
    window_.entry(QStringLiteral("Run1"))->setEnabled(idle);
    window_.entry(QStringLiteral("NewEdit1"))->setEnabled(idle);
    window_.entry(QStringLiteral("Record1"))->setEnabled(idle);
    window_.entry(QStringLiteral("ScriptStop1"))->setEnabled(running);
    window_.entry(QStringLiteral("HaltRecord1"))->setEnabled(recording);
}

// "&Run": the picker; a script it prepared starts.
void Application::Run1Click()
{
    // The picker gets the engine, prompt, help and settings, plus callbacks for the admin check
    // and the running flag, and it opens in the remembered scripts folder.
    TScrDialog picker({script_, *prompt_, *help_, settings_, [this] { return adminLock_->AdminCheck(); },
                          [this] { return state_.scriptRunning(); }},
        directories_.scripts, &window_);
    // Only on Accepted are the running flag, the status text and the terminal's active state set
    // before StartTheScript. A cancelled picker changes none of them.
    if (picker.exec() == QDialog::Accepted) {
        state_.setScriptRunning(true);
        window_.setStatusPanel(QStringLiteral("Running Script"));
        window_.setTerminalActive(true);
        StartTheScript();
    }
    // The folder the picker ended in is remembered whether the dialog was accepted or cancelled.
    directories_.scripts = picker.folder();
}

// The startup script of a connection, or one named on the command line
// (from the script folder).
void Application::StartScr(const QString &path)
{
    // While recording, the request is dropped with nothing logged.
    if (recorder_.recording())
        return;
    // A relative path is joined to the scripts folder by plain concatenation, which relies on that
    // folder ending in a separator. For example, "login.scr" with "/home/u/scripts/" gives
    // "/home/u/scripts/login.scr". An empty or absolute path is used as it is.
    const QString file = path.isEmpty() || QFileInfo(path).isAbsolute() ? path : directories_.scripts + path;
    // An empty path, or one that is not a regular file (missing, or a directory), is logged and
    // returns before script_ is touched.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        log_.write(QStringLiteral("Script file not found"));
        return;
    }
    log_.write(QStringLiteral("Starting script: ") + file);
    script_.setScriptFile(file);
    // Whichever exception PrepareScript throws, the script is not started and the running flag
    // stays unset. A bad statement is shown with the engine's line number and description, and a
    // file error is only logged.
    try {
        script_.PrepareScript();
    } catch (const EScriptBadStatement &) {
        prompt_->warning(QStringLiteral("Error in line number %1 - %2   Script Aborting")
                             .arg(script_.ErrLineNum())
                             .arg(script_.ErrDesc()));
        return;
    } catch (const EScriptFileError &) {
        log_.write(QStringLiteral("Script file not found"));
        return;
    }
    // This path never calls setTerminalActive, and it sets the status and running flag only after
    // StartTheScript.
    StartTheScript();
    window_.setStatusPanel(QStringLiteral("Running Script"));
    state_.setScriptRunning(true);
}

void Application::StartTheScript()
{
    // The Zmodem auto-trigger is removed while a script runs, and Scr1ScriptFinish puts it back
    // only under its own conditions. The menu switches to running before StartScript is called.
    transfers_->removeAutoTrigger(QStringLiteral("Removing Auto Zmodem Trigger"));
    setScriptMenu(false, true);
    script_.StartScript();
}

void Application::Stop1Click()
{
    // This tests the application's running flag, not the engine. Stop1Click itself changes neither
    // the flag nor the menu; only Scr1ScriptFinish clears them.
    if (!state_.scriptRunning()) {
        prompt_->warning(QStringLiteral("No Script currently running"));
        return;
    }
    script_.CancelScript();
    window_.setStatusPanel(QStringLiteral("Script has been canceled"));
}

void Application::Scr1ScriptFinish()
{
    // Runs on the engine's OnScriptFinish signal. It clears the running flag and returns the menu
    // to idle.
    state_.setScriptRunning(false);
    window_.setStatusPanel(QStringLiteral("Script complete"));
    log_.write(QStringLiteral("Script complete"));
    setScriptMenu(false, false);
    // Auto-start is enabled again only when the autoZmodem switch is on and the port is open, so a
    // script that ends on a closed port leaves it off.
    if (protocolOptions_.switches().autoZmodem && port_.isOpen())
        transfers_->EnableZmodemAutoStart();
}

// "&New / Edit": the editor on the current entry's script when it has one.
void Application::Edit1Click()
{
    // A failed admin check returns without opening the editor.
    if (!adminLock_->AdminCheck())
        return;
    Tscredit editor({script_, prompt(), help(), settings_, directories_.scripts}, &window_);
    const QString entryScript = state_.currentEntry().get(PhoneField::Script);
    // The entry's Script path is loaded only when it is non-empty and the file exists, otherwise
    // the editor opens empty. The path is used as stored and is not joined with the scripts
    // folder.
    if (!entryScript.isEmpty() && QFile::exists(entryScript))
        editor.loadFile(entryScript);
    editor.exec();
}

void Application::Record1Click()
{
    recorder_.start();
    setScriptMenu(true, false);
    window_.setStatusPanel(QStringLiteral("Recording script"));
}

void Application::HaltRecord1Click()
{
    // Recording is halted and the menu returned to idle before the save dialog opens, so
    // cancelling that dialog writes nothing and does not restart recording.
    window_.setStatusPanel(QStringLiteral("Script record complete"));
    recorder_.halt();
    setScriptMenu(false, false);
    // For a modem-dialled connection the suggested name comes from the entry: an entry named "BBS"
    // suggests the scripts folder plus "BBS.scr". Any other connection suggests "Quick.Scr", and
    // only a dialled connection is offered the default-script question.
    const bool dialled = state_.connectionKind() == ConnectionKind::ModemDial;
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = QStringLiteral("Save script file");
    request.folder = directories_.scripts
        + (dialled ? state_.currentEntry().get(PhoneField::Name) + QStringLiteral(".scr")
                   : QStringLiteral("Quick.Scr"));
    request.filter = QStringLiteral("Script Files (*.scr);;All Files (*)");
    const QStringList chosen = prompt_->chooseFiles(request);
    if (chosen.isEmpty()) {
        window_.setStatusPanel(QStringLiteral("Canceled script"));
        return;
    }
    QString path = chosen.first();
    // A name without a suffix gets ".scr", so "login" becomes "login.scr", while "login.txt" is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".scr");
    // The end statement is appended only once a path has been chosen, just before the lines are
    // written.
    recorder_.appendEnd();
    // When the write fails, the user is warned and the default-script question is skipped.
    if (!ScriptFileText::write(path, recorder_.lines())) {
        prompt_->warning(QStringLiteral("Cannot write ") + path);
        return;
    }
    if (!dialled || !prompt_->askYesNo(QStringLiteral("Make this the default script for this entry?")))
        return;
    PhonebookEntry entry = state_.currentEntry();
    const QString name = entry.get(PhoneField::Name);
    // The stored path is cut to entryScriptLength characters; a 90-character path keeps its first
    // 80.
    entry.set(PhoneField::Script, path.left(entryScriptLength));
    // The session's copy of the entry changes even when the phonebook holds no entry of that name.
    // A StoreError is only logged, and the in-memory change stays.
    state_.setCurrentEntry(entry, state_.currentSessionName());
    try {
        if (phonebook_.exists(name))
            phonebook_.update(name, entry);
    } catch (const StoreError &error) {
        log_.write(QStringLiteral("Phonebook not updated: ") + error.message());
    }
}
