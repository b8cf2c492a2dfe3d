/*
 * Connects the Script menu's actions to running, stopping, editing and recording scripts, and owns
 * the TScript engine and the recorder. A script is prepared either by the picker in Run1Click or
 * by StartScr. StartTheScript then switches off the automatic Zmodem start, sets the menu to
 * running and starts the engine. The engine's OnScriptFinish reaches Scr1ScriptFinish, which
 * clears the running flag, resets the menu and restores Zmodem. ScriptWindowLinks is the script's
 * bridge to the terminal and to the binary send.
 */
#include "script/ui/ScriptController.h"

#include "base/MainView.h"
#include "base/TLog.h"
#include "base/UserPrompt.h"
#include "comms/ui/Terminal.h"
#include "extras/Directories.h"
#include "script/ScriptError.h"
#include "script/ScriptFileText.h"
#include "script/ui/ScriptWindowLinks.h"
#include "script/ui/TScrDialog.h"
#include "script/ui/Tscredit.h"
#include "sessions/SessionState.h"
#include "sessions/store/RecordStore.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

namespace {

// This is the longest script path stored in a phonebook entry. A 100-character path keeps only its
// first 80 characters.
constexpr qsizetype entryScriptLength = 80;

} // namespace

ScriptController::ScriptController(Parts parts, QObject *parent)
    : QObject(parent)
    , parts_(std::move(parts))
{
    const ScriptActions &actions = parts_.actions;
    const auto on = [this](QAction *action, void (ScriptController::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
    };
    on(actions.run, &ScriptController::Run1Click);
    on(actions.stop, &ScriptController::Stop1Click);
    on(actions.newEdit, &ScriptController::Edit1Click);
    on(actions.record, &ScriptController::Record1Click);
    on(actions.haltRecord, &ScriptController::HaltRecord1Click);
    // Stop and Halt Record keep their initial state until setScriptMenu first runs.
    for (QAction *action : {actions.run, actions.newEdit, actions.record})
        action->setEnabled(true);
    // The Append option is read each time a script turns capture on, so a change applies to later
    // captures.
    links_ = std::make_unique<ScriptWindowLinks>(
        parts_.terminal, parts_.binarySend, [this] { return parts_.actions.captureAppend->isChecked(); });
    script_.setComPort(&parts_.port);
    script_.setProtocol(&parts_.engine);
    script_.setTerminal(links_.get());
    script_.setFileSender(links_.get());
    script_.setPrintPoster(parts_.printPoster);
    script_.setLogSink([this](const QString &line) { parts_.log.write(line); });
    script_.setPrompt(&parts_.prompt);
    connect(&script_, &TScript::OnScriptFinish, this, &ScriptController::Scr1ScriptFinish);
    connect(&script_, &TScript::closeRequested, this, &ScriptController::closeRequested);
}

ScriptController::~ScriptController() = default;

void ScriptController::typed(char character)
{
    // The recorder gets the text of the cursor's line, found as the first visible line plus the
    // cursor row.
    recorder_.typed(character, [this] {
        const ScreenModel &screen = parts_.terminal.screen();
        return screen.lineText(screen.firstVisibleLine() + screen.cursorRow());
    });
}

// Idle, recording or running (busy and not recording).
void ScriptController::setScriptMenu(bool recording, bool running)
{
    const bool idle = !recording && !running;
    const ScriptActions &actions = parts_.actions;
    actions.run->setEnabled(idle);
    actions.newEdit->setEnabled(idle);
    actions.record->setEnabled(idle);
    actions.stop->setEnabled(running);
    actions.haltRecord->setEnabled(recording);
}

// "&Run": the picker; a script it prepared starts.
void ScriptController::Run1Click()
{
    TScrDialog picker({script_, parts_.prompt, parts_.help, parts_.settings, parts_.adminCheck,
                          [this] { return parts_.state.scriptRunning(); }},
        parts_.directories.scripts, parts_.window);
    // OK means the picker has already prepared the file, so StartScript reuses those records
    // instead of reading it again.
    if (picker.exec() == QDialog::Accepted) {
        parts_.state.setScriptRunning(true);
        parts_.view.setStatusPanel(QStringLiteral("Running Script"));
        parts_.view.setTerminalActive(true);
        StartTheScript();
    }
    // The folder the picker ended in is remembered even when it was cancelled.
    parts_.directories.scripts = picker.folder();
}

void ScriptController::StartScr(const QString &path)
{
    // Nothing starts while a recording is under way.
    if (recorder_.recording())
        return;
    // A relative name is joined to the script folder by plain concatenation. With the folder
    // "/home/u/scripts/", the name "dial.scr" becomes "/home/u/scripts/dial.scr", and an absolute
    // path is used unchanged.
    const QString file
        = path.isEmpty() || QFileInfo(path).isAbsolute() ? path : parts_.directories.scripts + path;
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        parts_.log.write(QStringLiteral("Script file not found"));
        return;
    }
    parts_.log.write(QStringLiteral("Starting script: ") + file);
    script_.setScriptFile(file);
    // A bad statement shows its line and description, while an unreadable file is only logged, and
    // neither starts the script.
    try {
        script_.PrepareScript();
    } catch (const EScriptBadStatement &) {
        parts_.prompt.warning(QStringLiteral("Error in line number %1 - %2   Script Aborting")
                                  .arg(script_.ErrLineNum())
                                  .arg(script_.ErrDesc()));
        return;
    } catch (const EScriptFileError &) {
        parts_.log.write(QStringLiteral("Script file not found"));
        return;
    }
    StartTheScript();
    parts_.view.setStatusPanel(QStringLiteral("Running Script"));
    parts_.state.setScriptRunning(true);
}

void ScriptController::stopRunning()
{
    // This does nothing when no script is running.
    if (script_.running())
        script_.CancelScript();
}

void ScriptController::StartTheScript()
{
    // The automatic Zmodem start is turned off before the script starts, so it cannot take over
    // the port mid-script.
    parts_.removeAutoZmodem();
    setScriptMenu(false, true);
    script_.StartScript();
}

void ScriptController::Stop1Click()
{
    if (!parts_.state.scriptRunning()) {
        parts_.prompt.warning(QStringLiteral("No Script currently running"));
        return;
    }
    script_.CancelScript();
    parts_.view.setStatusPanel(QStringLiteral("Script has been canceled"));
}

void ScriptController::Scr1ScriptFinish()
{
    parts_.state.setScriptRunning(false);
    parts_.view.setStatusPanel(QStringLiteral("Script complete"));
    parts_.log.write(QStringLiteral("Script complete"));
    setScriptMenu(false, false);
    parts_.restoreAutoZmodem();
}

std::optional<QString> ScriptController::editScript(const QString &file)
{
    Tscredit editor(
        {script_, parts_.prompt, parts_.help, parts_.settings, parts_.directories.scripts}, parts_.window);
    // An empty name opens the editor on a new script.
    if (!file.isEmpty())
        editor.loadFile(file);
    // A Cancel, or an editor that never saved to a file, gives no name.
    if (editor.exec() != QDialog::Accepted || editor.currentFile().isEmpty())
        return std::nullopt;
    return editor.currentFile();
}

// "&New / Edit": the editor on the current entry's script when it has one.
void ScriptController::Edit1Click()
{
    if (!parts_.adminCheck())
        return;
    const QString entryScript = parts_.state.currentEntry().get(PhoneField::Script);
    // An entry script that is set but missing on disk falls back to a new script.
    editScript(!entryScript.isEmpty() && QFile::exists(entryScript) ? entryScript : QString());
}

void ScriptController::Record1Click()
{
    recorder_.start();
    setScriptMenu(true, false);
    parts_.view.setStatusPanel(QStringLiteral("Recording script"));
}

void ScriptController::HaltRecord1Click()
{
    SessionState &state = parts_.state;
    parts_.view.setStatusPanel(QStringLiteral("Script record complete"));
    recorder_.halt();
    setScriptMenu(false, false);
    // A dialled connection names the default file after the entry, such as "Home.scr", and any
    // other connection uses "Quick.Scr".
    const bool dialled = state.connectionKind() == ConnectionKind::ModemDial;
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = QStringLiteral("Save script file");
    request.folder = parts_.directories.scripts
        + (dialled ? state.currentEntry().get(PhoneField::Name) + QStringLiteral(".scr")
                   : QStringLiteral("Quick.Scr"));
    request.filter = QStringLiteral("Script Files (*.scr);;All Files (*)");
    const QStringList chosen = parts_.prompt.chooseFiles(request);
    if (chosen.isEmpty()) {
        parts_.view.setStatusPanel(QStringLiteral("Canceled script"));
        return;
    }
    QString path = chosen.first();
    // A name without a suffix gets ".scr", so "Login" is saved as "Login.scr".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".scr");
    // The recorder's end lines are added before the whole list is written.
    recorder_.appendEnd();
    if (!ScriptFileText::write(path, recorder_.lines())) {
        parts_.prompt.warning(QStringLiteral("Cannot write ") + path);
        return;
    }
    // Only a dialled connection offers to make the script the entry's default.
    if (!dialled || !parts_.prompt.askYesNo(QStringLiteral("Make this the default script for this entry?")))
        return;
    PhonebookEntry entry = state.currentEntry();
    const QString name = entry.get(PhoneField::Name);
    entry.set(PhoneField::Script, path.left(entryScriptLength));
    state.setCurrentEntry(entry, state.currentSessionName());
    try {
        // The stored phonebook is updated only when an entry with this name exists. A store error
        // is logged and the session keeps the change.
        if (parts_.phonebook.exists(name))
            parts_.phonebook.update(name, entry);
    } catch (const StoreError &error) {
        parts_.log.write(QStringLiteral("Phonebook not updated: ") + error.message());
    }
}
