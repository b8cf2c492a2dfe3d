// The command dispatch: one case per command the interpreter runs.
#include "base/UserPrompt.h"
#include "comms/line/Comport.h"
#include "script/ScriptExec.h"
#include "script/ScriptFileCommands.h"
#include "script/ScriptIniFile.h"
#include "script/ScriptPaths.h"
#include "script/ScriptTables.h"
#include "script/ScriptTerminal.h"
#include "script/TScript.h"

using namespace ScriptTables;

qsizetype TScript::labelIndex(const QString &name) const
{
    // Labels compare without case, and the first match wins.
    const QString wanted = name.toUpper();
    const auto &list = records();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Command == Label && list[i].Data.toUpper() == wanted)
            return qsizetype(i);
    // When no label matches, the record count is returned: an index past the last record.
    return qsizetype(list.size());
}

// PLAYSOUND goes on to the next record.
void TScript::perform(const TScriptNode &node)
{
    // Each case either acts at once or hands off to a helper; the wait helpers set state_ to
    // Waiting so the run pauses until a trigger resumes it.
    switch (node.Command) {
    case InitPort:
        initPort(node);
        break;
    case DonePort:
        donePort();
        break;
    case Send:
        port_->putString(Evaluate(node.Data));
        break;
    case Wait:
        waitFor(node);
        break;
    case WaitMulti:
        waitMulti(node);
        break;
    case If:
        // The jump happens only when LastCondition, set by Compare, by a wait or by a time-out,
        // equals the condition stored in the record; otherwise next_ is left alone and the run
        // falls through.
        if (node.Condition == LastCondition)
            next_ = labelIndex(Evaluate(node.Data));
        break;
    case Display: {
        const QString text = Evaluate(node.Data);
        // The text reaches the terminal only when one is attached and DisplayToTerminal is set,
        // but OnScriptDisplay is emitted in every case.
        if (DisplayToTerminal && terminal_)
            terminal_->display(text);
        emit OnScriptDisplay(this, text);
        break;
    }
    case Goto:
        next_ = labelIndex(Evaluate(node.Data));
        break;
    case SendBreak:
        // A break on a closed port is skipped without any message.
        if (port_->isOpen())
            port_->sendBreak(node.Number, false);
        break;
    case Delay:
        delay(node);
        break;
    case Set:
        setOption(node);
        break;
    case Upload:
    case Download:
        startTransfer(node, node.Command == Upload);
        break;
    case SendFile:
        sendFile(Evaluate(node.Data));
        break;
    case WaitForTime:
        waitForTime(node);
        break;
    case OpenClient:
        openClient(node);
        break;
    case Parity:
        setParity(Evaluate(node.Data));
        break;
    case DataBits:
    case StopBits: {
        bool ok = false;
        // Text that is not an integer after trimming, such as "8N", leaves the port's setting
        // unchanged.
        const int value = Evaluate(node.Data).trimmed().toInt(&ok);
        if (ok && node.Command == DataBits)
            port_->setDataBits(value);
        else if (ok)
            port_->setStopBits(value);
        break;
    }
    case Capture:
        if (terminal_) {
            const QString word = Evaluate(node.Data).toUpper();
            // Only ON and OFF, in any case, change capture; any other word is ignored.
            if (word == QLatin1String("ON") || word == QLatin1String("OFF"))
                terminal_->setCapture(word == QLatin1String("ON"));
        }
        break;
    case CaptureFile:
        // The emptiness test is on the raw Data, before evaluation. The evaluated name is cut to
        // 255 characters, and its parts are matched against the disk without case.
        if (terminal_ && !node.Data.isEmpty())
            terminal_->setCaptureFile(ScriptPaths::foundPath(Evaluate(node.Data).left(255)));
        break;
    case Shutdown:
        // Besides setting ShutdownRequested, the state becomes Finished at once.
        ShutdownRequested = true;
        state_ = RunState::Finished;
        break;
    case ClearWindow:
        if (terminal_)
            terminal_->clearWindow();
        break;
    case ClearBuffer:
        if (terminal_)
            terminal_->clearBuffer();
        break;
    case Input: {
        const QString caption = Evaluate(node.Data);
        const QString text = Evaluate(node.Data2);
        const QString value = Evaluate(node.Data3);
        // Without a prompt, or when the prompt gives no value, LastInput takes the evaluated
        // default from Data3.
        LastInput = prompt_ ? prompt_->input(caption, text, value).value_or(value) : value;
        break;
    }
    case Compare:
        // Exact, case-sensitive equality of the two evaluated fields.
        LastCondition = Evaluate(node.Data) == Evaluate(node.Data2) ? Equal : NotEqual;
        break;
    case Print:
        if (printPoster_) {
            const QString what = Evaluate(node.Data).toUpper();
            // printPoster_ receives 0 for WINDOW and 1 for BUFFER; other words do nothing.
            if (what == QLatin1String("WINDOW"))
                printPoster_(0);
            else if (what == QLatin1String("BUFFER"))
                printPoster_(1);
        }
        break;
    case ChDir:
        scriptChangeDirectory(Evaluate(node.Data));
        break;
    case Delete:
        scriptDeleteFiles(Evaluate(node.Data), log_);
        break;
    case FileCopy:
        scriptCopyFile(Evaluate(node.Data), Evaluate(node.Data2), Evaluate(node.Data3));
        break;
    case ReadConfig:
        // Data is the section, Data2 the key and Data3 the default; with no ConfigFile set,
        // LastInput keeps its previous value.
        if (!ConfigFile.isEmpty())
            LastInput
                = readIniValue(ConfigFile, Evaluate(node.Data), Evaluate(node.Data2), Evaluate(node.Data3));
        break;
    case WriteConfig:
        // A failed write is only logged, and the script goes on.
        if (!ConfigFile.isEmpty()
            && !writeIniValue(ConfigFile, Evaluate(node.Data), Evaluate(node.Data2), Evaluate(node.Data3)))
            log_(QStringLiteral("Cannot write ") + ConfigFile);
        break;
    case ExecFile:
        // The result of scriptExecFile is not checked, so a program that fails to start does not
        // stop the script.
        scriptExecFile(Evaluate(node.Data), starter_);
        break;
    default:
        break;
    }
}
