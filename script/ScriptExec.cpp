/*
 * Turns a script's EXEC command line into a program and its arguments and hands them to a starter
 * supplied by the caller. findProgram locates the first word. A word holding a slash is treated as
 * a path and matched against the disk without case. A bare name is looked up on PATH, first
 * exactly, then without case.
 */
#include "script/ScriptExec.h"

#include "base/FileNames.h"
#include "script/ScriptPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

bool startDetachedProcess(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

QStringList splitCommandLine(const QString &commandLine)
{
    return QProcess::splitCommand(commandLine);
}

namespace {

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString findProgram(const QString &name)
{
    // Any slash or backslash marks a path; a path that does not resolve is returned unchanged.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        const ScriptPaths::Resolved path = ScriptPaths::resolve(name);
        return path.exists ? path.path : name;
    }
    const QString exact = QStandardPaths::findExecutable(name);
    if (!exact.isEmpty())
        return exact;
    const QStringList folders = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        const QStringList twins = FileNames::matchesWithoutCase(folder, name);
        // A case-insensitive match counts only when exactly one name in the folder matches and it
        // is an executable file; a folder holding both "Tool" and "tool" is skipped.
        if (twins.size() == 1 && isProgram(QDir(folder).filePath(twins.first())))
            return QDir(folder).filePath(twins.first());
    }
    return name;
}

bool scriptExecFile(const QString &commandLine, const ProcessStarter &start)
{
    // Follows QProcess quoting rules, so a quoted program name containing spaces stays one word.
    QStringList words = splitCommandLine(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = findProgram(words.takeFirst());
    return start(program, words);
}
