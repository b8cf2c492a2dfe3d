/*
 * Maps a script's path, written with slashes or backslashes, onto an existing path by matching
 * each part against its folder without case. resolve walks the parts from left to right and keeps
 * each part that exists as written. It stops at the first part that matches several names, or
 * none. foundPath wraps resolve for callers that want a path string back, keeping a trailing
 * slash.
 */
#include "script/ScriptPaths.h"

#include "base/FileNames.h"

#include <QFileInfo>

namespace ScriptPaths {

QString withSlashes(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

Resolved resolve(const QString &path)
{
    const QString slashed = withSlashes(path);
    const QStringList parts = slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = slashed.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    Resolved result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const QString prefix
            = found.isEmpty() || found.endsWith(QLatin1Char('/')) ? found : found + QLatin1Char('/');
        // ".", ".." and parts that exist as written are kept without listing the folder.
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(prefix + part)) {
            found = prefix + part;
            continue;
        }
        const QStringList twins = FileNames::matchesWithoutCase(prefix, part);
        // With both "data" and "DATA" present, "Data/x" sets ambiguous to the part as written,
        // "Data", and leaves path empty.
        if (twins.size() > 1) {
            result.ambiguous = prefix + part;
            return result;
        }
        if (twins.isEmpty()) {
            // From the first missing part on, the rest is appended as written and exists stays
            // false, so a new file under existing folders still gets the folders' real case.
            result.path = prefix + parts.mid(i).join(QLatin1Char('/'));
            return result;
        }
        found = prefix + twins.first();
    }
    // Input with no parts, such as an empty string, resolves to ".".
    result.path = found.isEmpty() ? QStringLiteral(".") : found;
    result.exists = QFileInfo::exists(result.path);
    return result;
}

QString foundPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    const Resolved found = resolve(path);
    // On an ambiguous match, the input comes back with only its backslashes turned into slashes.
    if (!found.ambiguous.isEmpty())
        return withSlashes(path);
    const bool folder = path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
    return folder && !found.path.endsWith(QLatin1Char('/')) ? found.path + QLatin1Char('/') : found.path;
}

} // namespace ScriptPaths
