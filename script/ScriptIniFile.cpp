/*
 * Reads or updates one key of an INI-style file for the script's config commands, leaving every
 * other byte of the file as it was. Contents are split into lines that remember their own endings,
 * searched for the first section header with the wanted name, edited, then joined back. Sections
 * and keys compare without case, and a key lookup stops at the next section header. writeIniValue
 * performs the read, edit and rewrite inside updateFileLocked.
 */
#include "script/ScriptIniFile.h"

#include "base/files/LockedUpdate.h"
#include "script/ScriptPaths.h"

#include <QFile>
#include <QList>

namespace {

struct IniLine {
    QByteArray text; // without the line end
    QByteArray end; // "\n", "\r\n" or empty for a last line without one
};

// "a\r\nb" gives {"a","\r\n"} and {"b",""}; only a last line without LF has an empty end, and
// empty contents give no lines.
QList<IniLine> splitLines(const QByteArray &contents)
{
    QList<IniLine> lines;
    qsizetype start = 0;
    while (start < contents.size()) {
        const qsizetype newline = contents.indexOf('\n', start);
        if (newline < 0) {
            lines.append({contents.mid(start), QByteArray()});
            break;
        }
        // The check newline > start keeps the CR test from reading before the line's own start.
        const bool crlf = newline > start && contents[newline - 1] == '\r';
        const qsizetype textEnd = crlf ? newline - 1 : newline;
        lines.append({contents.mid(start, textEnd - start),
            crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")});
        start = newline + 1;
    }
    return lines;
}

// The name of a "[section]" line; nothing for other lines.
std::optional<QString> sectionName(const QByteArray &text)
{
    // Any line starting with "[" after trimming is a header. Text after "]" is ignored, and a
    // missing "]" takes the rest of the line, so "[ Main ] x" and "[Main" both name Main.
    const QString line = QString::fromUtf8(text).trimmed();
    if (!line.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    return line.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool isKeyLine(const QByteArray &text, const QString &key)
{
    // The key is the text before the first "=", trimmed; a line without "=" is never a key line.
    const qsizetype equals = text.indexOf('=');
    return equals >= 0
        && QString::fromUtf8(text.left(equals)).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

bool sameName(const std::optional<QString> &name, const QString &wanted)
{
    // A missing name, as returned for a line that is not a header, never matches.
    return name && name->compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// Index of the first line of the section's body, or -1.
qsizetype sectionStart(const QList<IniLine> &lines, const QString &section)
{
    // Only the first section with the name is used; a repeated section further down is never read
    // or changed.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sameName(sectionName(lines[i].text), section))
            return i + 1;
    }
    return -1;
}

QByteArray joined(const QList<IniLine> &lines)
{
    QByteArray out;
    for (const IniLine &line : lines)
        out += line.text + line.end;
    return out;
}

} // namespace

std::optional<QString> iniValue(const QByteArray &contents, const QString &section, const QString &key)
{
    const QList<IniLine> lines = splitLines(contents);
    const qsizetype start = sectionStart(lines, section);
    if (start < 0)
        return std::nullopt;
    for (qsizetype i = start; i < lines.size() && !sectionName(lines[i].text); ++i) {
        if (!isKeyLine(lines[i].text, key.trimmed()))
            continue;
        const QString value = QString::fromUtf8(lines[i].text.mid(lines[i].text.indexOf('=') + 1)).trimmed();
        // Matching quotes of either kind around the whole value are removed: 'abc' gives abc,
        // while a value opened with one kind and closed with the other is kept as written.
        const bool quoted = value.size() >= 2
            && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front();
        return quoted ? value.mid(1, value.size() - 2) : value;
    }
    return std::nullopt;
}

QByteArray withIniValue(
    const QByteArray &contents, const QString &section, const QString &key, const QString &value)
{
    QList<IniLine> lines = splitLines(contents);
    // New lines reuse the first line's ending, so a CR LF file stays CR LF; an empty file, or a
    // single line without an ending, gets LF.
    const QByteArray lineEnd
        = lines.isEmpty() || lines.first().end.isEmpty() ? QByteArrayLiteral("\n") : lines.first().end;
    const QByteArray newKeyLine = key.trimmed().toUtf8() + '=' + value.toUtf8();
    const qsizetype start = sectionStart(lines, section);

    if (start < 0) {
        // A missing section is appended at the end: the last line is first terminated, and a blank
        // separator line is added when that last line has text.
        if (!lines.isEmpty() && lines.last().end.isEmpty())
            lines.last().end = lineEnd;
        if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
            lines.append({QByteArray(), lineEnd});
        lines.append({'[' + section.trimmed().toUtf8() + ']', lineEnd});
        lines.append({newKeyLine, lineEnd});
        return joined(lines);
    }

    // lastFilled starts at the header, so a section with no filled lines gets the new key right
    // after its header.
    qsizetype lastFilled = start - 1;
    qsizetype i = start;
    for (; i < lines.size() && !sectionName(lines[i].text); ++i) {
        IniLine &line = lines[i];
        if (isKeyLine(line.text, key.trimmed())) {
            // The text up to "=" and the blanks after it are kept, so "Name = old" becomes "Name =
            // new" with its spacing and the key's own case.
            qsizetype valueAt = line.text.indexOf('=') + 1;
            while (valueAt < line.text.size() && (line.text[valueAt] == ' ' || line.text[valueAt] == '\t'))
                ++valueAt;
            line.text = line.text.left(valueAt) + value.toUtf8();
            return joined(lines);
        }
        if (!line.text.trimmed().isEmpty())
            lastFilled = i;
    }
    // A section that ends the file without a final newline gets one before the inserted key.
    if (lines[lastFilled].end.isEmpty())
        lines[lastFilled].end = lineEnd;
    // The key goes after the last non-blank line rather than at the section's end, so blank lines
    // before the next header stay below it.
    lines.insert(lastFilled + 1, {newKeyLine, lineEnd});
    return joined(lines);
}

QString readIniValue(
    const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    const ScriptPaths::Resolved file = ScriptPaths::resolve(path);
    QFile in(file.path);
    // A missing or unreadable file gives the default, and so does a missing key.
    if (!file.exists || !in.open(QIODevice::ReadOnly))
        return defaultValue;
    return iniValue(in.readAll(), section, key).value_or(defaultValue);
}

bool writeIniValue(const QString &path, const QString &section, const QString &key, const QString &value)
{
    const auto hasLineBreak = [](const QString &text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    // A line break in any part would split the written line, so such values are refused, as is a
    // blank key.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || key.trimmed().isEmpty())
        return false;
    const ScriptPaths::Resolved file = ScriptPaths::resolve(path);
    if (!file.ambiguous.isEmpty())
        return false;
    bool unreadable = false;
    const LockedUpdate update = updateFileLocked(file.path, [&]() -> std::optional<QByteArray> {
        QFile in(file.path);
        // A file that does not exist yet is created holding only this section and key.
        if (!in.exists())
            return withIniValue(QByteArray(), section, key, value);
        // A file that cannot be read is left alone rather than replaced by one key.
        unreadable = !in.open(QIODevice::ReadOnly);
        if (unreadable)
            return std::nullopt;
        return withIniValue(in.readAll(), section, key, value);
    });
    // Fails when the locked update fails, and also when the existing file could not be read.
    return update.ok() && !unreadable;
}
