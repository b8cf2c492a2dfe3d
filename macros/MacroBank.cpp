/*
 * Keeps two parallel lists of macro captions and command texts, each exactly entryCount long from
 * construction and after every load, so indexing by entry number stays inside the list. load
 * replaces both lists from their files through readList, which pads or truncates with a warning.
 * save writes each list through writeList and collects the problems of each file. The setters
 * flatten line breaks so that each entry stays one line of its file, which is what lets readList
 * map line n back to entry n.
 */
#include "macros/MacroBank.h"

#include "base/FileNames.h"
#include "base/UserPrompt.h"
#include "base/files/AtomicWrite.h"

#include <QFile>

namespace {

const QString captionFile = QStringLiteral("MacCaps.dat");
const QString textFile = QStringLiteral("MacCmds.dat");

// entryCount empty strings: the state before any load, and the result for a file that cannot be
// opened.
QStringList blankList()
{
    return QStringList(MacroBank::entryCount, QString());
}

// Each CR and each LF becomes a space, so "a\r\nb" becomes "a  b" with two spaces; a break left in
// would shift every later entry by a line on reload.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// The file's lines (LF or CR LF), none when it is missing; a warning when
// it does not hold exactly one line per entry.
QStringList readList(const QString &path, const QString &what, UserPrompt &prompt)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return blankList();
    // Decoded with the local 8-bit encoding to match writeList's toLocal8Bit. Splitting on LF
    // leaves a CR on CR LF lines, which is removed below; a file ending in a newline yields an
    // empty last piece, which is dropped so that "a\nb\n" counts as two lines, not three.
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A 40-line file gets 11 blank entries appended by resize, and a 60-line file loses its last
    // 9; either way the result has entryCount entries.
    const qsizetype count = lines.size();
    if (count < MacroBank::entryCount) {
        prompt.warning(
            QStringLiteral("%1 file %2 holds %3 lines instead of %4: the missing entries are blank")
                .arg(what, path)
                .arg(count)
                .arg(MacroBank::entryCount));
        lines.resize(MacroBank::entryCount);
    } else if (count > MacroBank::entryCount) {
        prompt.warning(QStringLiteral("%1 file %2 holds %3 lines instead of %4: only the first %4 are used")
                           .arg(what, path)
                           .arg(count)
                           .arg(MacroBank::entryCount));
        lines.resize(MacroBank::entryCount);
    }
    return lines;
}

QString writeList(const QString &path, const QStringList &list)
{
    QByteArray bytes;
    // Every entry, the last included, ends with LF, which is the one trailing empty piece that
    // readList drops.
    for (const QString &entry : list)
        bytes += entry.toLocal8Bit() + '\n';
    const QString problem = writeFileAtomically(path, bytes);
    // An empty problem means success; otherwise the path is prefixed so save's joined message
    // names the file that failed.
    return problem.isEmpty() ? QString() : path + QStringLiteral(": ") + problem;
}

} // namespace

MacroBank::MacroBank()
    : captions_(blankList())
    , texts_(blankList())
{ }

void MacroBank::load(const QString &folder, UserPrompt &prompt)
{
    captions_ = readList(FileNames::lookup(folder, captionFile), QStringLiteral("Macro caption"), prompt);
    texts_ = readList(FileNames::lookup(folder, textFile), QStringLiteral("Macro command"), prompt);
}

QString MacroBank::save(const QString &folder) const
{
    QStringList problems;
    // Both writeList calls run while the braced list is built, before the loop, so the second file
    // is written even when the first fails.
    for (const QString &problem : {writeList(FileNames::lookup(folder, captionFile), captions_),
             writeList(FileNames::lookup(folder, textFile), texts_)}) {
        if (!problem.isEmpty())
            problems << problem;
    }
    // Empty when both writes succeeded, otherwise one line for each failed file.
    return problems.join(u'\n');
}

void MacroBank::setCaption(int entry, const QString &caption)
{
    // Entry 0 and numbers out of range are ignored without a message, which keeps slot 0 unused.
    if (entry > 0 && entry < entryCount)
        captions_[entry] = oneLine(caption);
}

void MacroBank::setText(int entry, const QString &text)
{
    if (entry > 0 && entry < entryCount)
        texts_[entry] = oneLine(text);
}
