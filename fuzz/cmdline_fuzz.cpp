// Command lines, alias files and macro texts from the input: the
// interpreter must not crash or run away, whatever the aliases say, and
// the triggers the lines add search the lines as received data.
// Input: alias file lines, a NUL byte, then typed lines.
#include "base/RecordingPrompt.h"
#include "cmdline/AliasList.h"
#include "cmdline/CmdWords.h"
#include "cmdline/CommandHost.h"
#include "cmdline/TCmdlist.h"
#include "comms/line/Comport.h"
#include "macros/MacroText.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class SilentHost : public CommandHost {
public:
    void DisplayTerm(const QString &) override { }
    bool lineOpen() const override { return true; }
    void sendLine(const QString &) override { }
    void dial(const QString &) override { }
    void hangUp() override { }
    void requestClose() override { }
    void showHelpContents() override { }
    void printWindow() override { }
    void printBuffer() override { }
    void captureScreen(const QString &) override { }
    void clearTerminal() override { }
    void editAliases() override { }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QString aliasText = QString::fromLatin1(split < 0 ? QByteArray() : input.left(split));
    const QString typed = QString::fromLatin1(split < 0 ? input : input.mid(split + 1));

    Comport port;
    SilentHost host;
    RecordingPrompt prompt;
    AliasList aliases;
    aliases.setLines(aliasText.split(u'\n'));
    TCmdlist list(port, host, prompt, aliases);
    for (const QString &line : typed.split(u'\n')) {
        qsizetype wordsLength = 0;
        for (const QString &word : splitCmdWords(line))
            wordsLength += word.size();
        check(wordsLength <= line.size());
        check(aliases.ExpandAlias(line.section(u' ', 0, 0)).size() <= aliases.lines().size());
        check(MacroText::expand(line).size() <= line.size());

        list.setLastTriggerData(line);
        list.DoCommandLine(line);
        check(list.state() != TCmdlist::State::Running);
        if (list.state() == TCmdlist::State::Idle)
            check(list.pendingCount() == 0);
        list.RunAction(line);
        // The line itself as received data, for the triggers it added.
        emit port.received(line.toLatin1());
    }
    // Runs what the actions queued.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
