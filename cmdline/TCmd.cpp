/*
 * Runs one slash command. prepare checks the word count and first runs any commands named among
 * the words, putting their output in place of those words. Execute then acts through the owning
 * TCmdlist's host, triggers, waits and cases, and collects text in outputs_ for the caller to
 * send.
 */
#include "cmdline/TCmd.h"

#include "base/UserPrompt.h"
#include "cmdline/CommandHost.h"
#include "cmdline/TCmdlist.h"
#include "cmdline/TTriggers.h"

#include <QDateTime>
#include <QLocale>

namespace {

constexpr int maxNameLength = 255;

// The separator of the system's short date format ("/" when it has none,
// as in "d MMM yyyy").
QString dateSeparator()
{
    for (const QChar c : QLocale::system().dateFormat(QLocale::ShortFormat)) {
        // The apostrophe is skipped because it quotes literal text in Qt formats; for example,
        // "dd.MM.yy" gives ".".
        if (c.isPunct() && c != u'\'')
            return QString(c);
    }
    return QStringLiteral("/");
}

QString dateText()
{
    const QString sep = dateSeparator();
    // The order is always month, day, year, with the separator quoted as literal text; the time
    // uses the same separator, as in "14.05.09".
    return QDate::currentDate().toString(QStringLiteral("MM'%1'dd'%1'yyyy").arg(sep));
}

QString timeText()
{
    const QString sep = dateSeparator();
    return QTime::currentTime().toString(QStringLiteral("HH'%1'mm'%1'ss").arg(sep));
}

} // namespace

TCmd::TCmd(TCmdlist &owner, CmdCode code, QString name, QStringList params)
    : owner_(owner)
    , code_(code)
    , name_(std::move(name))
    , params_(std::move(params))
{ }

TCmd::~TCmd() = default;

QString TCmd::param(int n) const
{
    // n counts from 1; value() gives an empty string for any word that is not there.
    return params_.value(n - 1);
}

bool TCmd::prepare()
{
    // /SAY is exempt because its count, allWords (255), would almost always be short.
    if (code_ != CmdCode::Say && params_.size() < CommandTable::wordsOf(code_)) {
        owner_.prompt().warning(QStringLiteral("Incorrent parameter list for command ") + name_);
        return false;
    }
    runNested();
    return true;
}

void TCmd::runNested()
{
    // For "/SAY today is /DATE" the words are "today", "is" and "/DATE"; /DATE takes none, runs at
    // once, and its date text replaces the word "/DATE".
    for (qsizetype at = 0; at < params_.size(); ++at) {
        const std::optional<CmdCode> code = CommandTable::lookup(params_[at]);
        if (!code)
            continue;
        // A nested command takes only as many words as remain, and it runs without prepare, so its
        // own count is not checked and the commands among its words are not run first.
        const qsizetype taken = qMin<qsizetype>(CommandTable::wordsOf(*code), params_.size() - at - 1);
        auto nested = std::make_unique<TCmd>(owner_, *code, params_[at], params_.mid(at + 1, taken));
        params_.remove(at + 1, taken);
        TCmd &command = *nested;
        // nested_ keeps each nested command alive for as long as this one.
        nested_.push_back(std::move(nested));
        command.Execute();
        // The outputs are joined with no separator; a command that yields nothing leaves an empty
        // word.
        params_[at] = command.outputs().join(QString());
    }
}

int TCmd::Execute()
{
    CommandHost &host = owner_.host();
    TTriggers &triggers = owner_.triggers();
    switch (code_) {
    case CmdCode::Date:
        outputs_ << dateText();
        break;
    case CmdCode::Time:
        outputs_ << timeText();
        break;
    case CmdCode::End:
        break;
    case CmdCode::Hang:
        host.hangUp();
        break;
    case CmdCode::Say:
        outputs_ << params_.join(u' ');
        break;
    case CmdCode::Quit:
        host.requestClose();
        break;
    case CmdCode::Dial:
        if (!param(1).isEmpty())
            host.dial(param(1).left(maxNameLength));
        break;
    case CmdCode::Help:
        host.showHelpContents();
        break;
    case CmdCode::Print:
        if (param(1) == u"Window")
            host.printWindow();
        else if (param(1) == u"Buffer")
            host.printBuffer();
        else
            host.DisplayTerm(QStringLiteral("Print param must be either \"Window\" or \"Buffer\""));
        break;
    case CmdCode::Wait:
        // Returning 1 makes RunPending stop and leave the rest of the list pending.
        return owner_.armWait(param(1)) ? 1 : 0;
    case CmdCode::WaitFor:
        return owner_.armWaitFor(param(1), param(2)) ? 1 : 0;
    case CmdCode::AddTrigger:
        triggers.add(param(1), param(2), param(3), param(4));
        break;
    case CmdCode::Case:
        owner_.addCase(param(1), param(2));
        break;
    case CmdCode::CaseEnd:
        owner_.evaluateCases();
        break;
    case CmdCode::RemoveTrigger:
        triggers.RemoveByName(param(1));
        break;
    case CmdCode::EnableTrigger:
        triggers.setEnabled(param(1), true);
        break;
    case CmdCode::DisableTrigger:
        triggers.setEnabled(param(1), false);
        break;
    case CmdCode::RemoveAll:
        triggers.RemoveAll();
        break;
    case CmdCode::Alias:
        host.editAliases();
        break;
    case CmdCode::CaptureScreen:
        host.captureScreen(param(1));
        break;
    case CmdCode::Clear:
        host.clearTerminal();
        break;
    case CmdCode::Disp:
        host.DisplayTerm(param(1));
        break;
    }
    return 0;
}
