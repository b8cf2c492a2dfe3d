#pragma once

#include "script/ScriptRecorder.h"
#include "script/TScript.h"
#include "script/ui/ScriptActions.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class BinarySend;
class Comport;
class HelpService;
class MainView;
class ProtocolEngine;
class RecordStore;
class ScriptWindowLinks;
class SessionState;
class SettingsStore;
class Terminal;
class TLog;
class UserPrompt;
class QWidget;
struct Directories;

// The Script menu: running a script from the picker, from a connection or
// from the command line, stopping it, the editor and the recorder.
class ScriptController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        ScriptActions actions;
        Comport &port;
        ProtocolEngine &engine;
        Terminal &terminal;
        BinarySend &binarySend;
        MainView &view;
        // The dialogs' parent.
        QWidget *window;
        SessionState &state;
        SettingsStore &settings;
        // The script folder is read and remembered here.
        Directories &directories;
        RecordStore &phonebook;
        TLog &log;
        UserPrompt &prompt;
        HelpService &help;
        std::function<bool()> adminCheck;
        // The automatic Zmodem start is off while a script runs; restored
        // when it ends, if the option is on and the port open.
        std::function<void()> removeAutoZmodem;
        std::function<void()> restoreAutoZmodem;
        // PRINT: the print message for the window.
        TScript::PrintPoster printPoster;
    };

    explicit ScriptController(Parts parts, QObject *parent = nullptr);
    ~ScriptController() override;

    TScript &script() { return script_; }
    // What Script > Record has recorded this run.
    const ScriptRecorder &recorder() const { return recorder_; }

    // The startup script of a connection, or one named on the command line
    // (a name alone is looked for in the script folder).
    void StartScr(const QString &path);
    // Stops the running script, if any.
    void stopRunning();
    // A character typed at the terminal, for the recorder.
    void typed(char character);
    // The script editor over file (empty for a new script): the name it
    // saved under when closed with OK.
    std::optional<QString> editScript(const QString &file);

    void Run1Click();
    void Stop1Click();
    void Edit1Click();
    void Record1Click();
    void HaltRecord1Click();

signals:
    // A script's QUIT: the window closes the usual way.
    void closeRequested();

private:
    void setScriptMenu(bool recording, bool running);
    void StartTheScript();
    void Scr1ScriptFinish();

    Parts parts_;
    TScript script_;
    ScriptRecorder recorder_;
    std::unique_ptr<ScriptWindowLinks> links_;
};
