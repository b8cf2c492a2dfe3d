/*
 * Keeps alias.ini as a list of lines: load reads them and strips line ends, save writes them back
 * in one atomic replacement, and ExpandAlias finds each line whose text before its first blank
 * equals the word.
 */
#include "cmdline/AliasList.h"

#include "base/FileNames.h"
#include "base/files/AtomicWrite.h"

#include <QFile>

QString AliasList::fileIn(const QString &folder)
{
    return FileNames::lookup(folder, QStringLiteral("alias.ini"));
}

void AliasList::load(const QString &path)
{
    lines_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QString::fromLocal8Bit(file.readAll());
    // Splitting on LF and then chopping a trailing CR reads CRLF files like LF ones: "a\r\nb\r\n"
    // gives "a\r", "b\r" and "", then "a" and "b".
    lines_ = text.split(QLatin1Char('\n'));
    // A final line end is not an empty alias line.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
    for (QString &line : lines_) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
}

QString AliasList::save(const QString &path) const
{
    QByteArray bytes;
    for (const QString &line : lines_)
        bytes += line.toLocal8Bit() + '\n';
    return writeFileAtomically(path, bytes);
}

QStringList AliasList::ExpandAlias(const QString &word) const
{
    QStringList expansions;
    for (const QString &line : lines_) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // A line with no blank has no expansion and is skipped; everything after the first blank
        // is the expansion, even when it is empty.
        if (blank < 0)
            continue;
        if (QStringView(line).left(blank).compare(word, Qt::CaseInsensitive) == 0)
            expansions << line.mid(blank + 1);
    }
    return expansions;
}
