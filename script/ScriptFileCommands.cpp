/*
 * Carries out the script's CHDIR, DELETE and COPY commands on paths whose parts are matched
 * against the disk without case through ScriptPaths::resolve. Deleting groups the matching files
 * of one folder by case-folded name and removes only an unambiguous member of each group, logging
 * every skipped or failed file. Copying resolves the source and works out the target name. A mode
 * word then decides whether an existing target is replaced. The new contents are written
 * atomically, and the modification time and permissions are carried over.
 */
#include "script/ScriptFileCommands.h"

#include "base/files/AtomicWrite.h"
#include "script/ScriptPaths.h"
#include "script/ScriptWildcard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

bool scriptChangeDirectory(const QString &path)
{
    // A blank path is refused rather than being resolved to the current folder.
    if (path.trimmed().isEmpty())
        return false;
    const ScriptPaths::Resolved folder = ScriptPaths::resolve(path);
    return folder.exists && QDir::setCurrent(folder.path);
}

namespace {

// Of names equal without case, the one to delete: the only one, or the one
// matching the pattern exactly; empty when that leaves a choice.
QString nameToDelete(const QStringList &twins, const QString &namePattern)
{
    // A lone name is taken even if its case differs from the pattern. Of several twins, the one
    // that matches case-sensitively is chosen: the pattern "A.TXT" picks "A.TXT" over "a.txt",
    // while "*" matches both and leaves the choice empty.
    if (twins.size() == 1)
        return twins.first();
    QStringList exact;
    for (const QString &name : twins) {
        if (wildcardMatches(namePattern, name, Qt::CaseSensitive))
            exact << name;
    }
    return exact.size() == 1 ? exact.first() : QString();
}

} // namespace

int scriptDeleteFiles(const QString &pattern, const std::function<void(const QString &)> &log)
{
    const QString slashed = ScriptPaths::withSlashes(pattern);
    const qsizetype slash = slashed.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slashed.left(slash + 1);
    const QString namePattern = slashed.mid(slash + 1);
    // A pattern that ends in a slash names no files and deletes nothing.
    if (namePattern.isEmpty())
        return 0;
    const ScriptPaths::Resolved folder
        = ScriptPaths::resolve(folderPart.isEmpty() ? QStringLiteral(".") : folderPart);
    // When a folder part matches several names that differ only in case, nothing is deleted.
    if (!folder.ambiguous.isEmpty()) {
        log(QStringLiteral(
            "DELETE %1: nothing deleted, the folder %2 matches several names that differ only in case")
                .arg(pattern, folder.ambiguous));
        return 0;
    }
    if (!folder.exists)
        return 0;

    const QDir dir(folder.path);
    std::map<QString, QStringList> groups;
    // Matching is case-insensitive. The map keyed by case-folded name puts "a.txt" and "A.TXT" in
    // one group and walks the groups in key order.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (wildcardMatches(namePattern, name, Qt::CaseInsensitive))
            groups[name.toCaseFolded()] << name;
    }
    int deleted = 0;
    for (const auto &[key, twins] : groups) {
        const QString name = nameToDelete(twins, namePattern);
        // Any group of more than one name is logged, whether one of them is deleted or none is.
        if (twins.size() > 1) {
            log(name.isEmpty()
                    ? QStringLiteral(
                        "DELETE %1: nothing deleted of %2, names that differ only in case and none "
                        "matches exactly")
                          .arg(pattern, twins.join(QStringLiteral(", ")))
                    : QStringLiteral("DELETE %1: only %2 deleted of %3, names that differ only in case")
                          .arg(pattern, name, twins.join(QStringLiteral(", "))));
        }
        if (name.isEmpty())
            continue;
        QFile file(dir.filePath(name));
        if (file.remove())
            ++deleted;
        else
            log(QStringLiteral("DELETE %1: %2 not deleted: %3")
                    .arg(pattern, file.fileName(), file.errorString()));
    }
    return deleted;
}

namespace {

enum class CopyMode { Absent, Newer, Different, Always };

CopyMode copyMode(const QString &word)
{
    const QString upper = word.trimmed().toUpper();
    if (upper == QLatin1String("NEWER"))
        return CopyMode::Newer;
    if (upper == QLatin1String("DIFFERENT"))
        return CopyMode::Different;
    if (upper == QLatin1String("ALWAYS"))
        return CopyMode::Always;
    // Any other word, an empty one included, keeps an existing target.
    return CopyMode::Absent;
}

bool shouldReplace(const QFileInfo &source, const QFileInfo &target, CopyMode mode)
{
    switch (mode) {
    case CopyMode::Absent:
        return false;
    case CopyMode::Newer:
        // Newer compares modification times only; Different replaces when either the time or the
        // size differs.
        return source.lastModified() > target.lastModified();
    case CopyMode::Different:
        return source.lastModified() != target.lastModified() || source.size() != target.size();
    case CopyMode::Always:
        return true;
    }
    return false;
}

QString targetPath(const QString &source, const QString &destination)
{
    const QString slashed = ScriptPaths::withSlashes(destination);
    const QString fileName = QFileInfo(source).fileName();
    // With no destination, the copy goes to the source's file name in the current folder.
    if (slashed.isEmpty())
        return fileName;
    // A trailing slash always means a folder. Otherwise the destination is a folder only if it
    // resolves to an existing one, and it is taken as the target file name when it does not.
    if (slashed.endsWith(QLatin1Char('/')))
        return slashed + fileName;
    const ScriptPaths::Resolved resolved = ScriptPaths::resolve(slashed);
    if (resolved.exists && QFileInfo(resolved.path).isDir())
        return resolved.path + QLatin1Char('/') + fileName;
    return slashed;
}

bool copyContents(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    const QDateTime written = QFileInfo(sourcePath).lastModified();
    // The source's time is read first so it can be stamped on the target afterwards; a source
    // without a valid time is not copied.
    if (!written.isValid() || !source.open(QIODevice::ReadOnly))
        return false;
    // Copies in 4096-byte blocks. A read error or a short write makes the lambda return false, and
    // writeFileAtomically then reports a failure.
    const QString failure = writeFileAtomically(targetPath, [&source](QIODevice &out) {
        char block[4096];
        for (;;) {
            const qint64 got = source.read(block, sizeof block);
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            if (out.write(block, got) != got)
                return false;
        }
    });
    if (!failure.isEmpty())
        return false;
    QFile target(targetPath);
    // Setting the time needs an open file; if that fails, the copy still counts as done.
    if (target.open(QIODevice::ReadOnly))
        target.setFileTime(written, QFileDevice::FileModificationTime);
    target.close();
    QFile::setPermissions(targetPath, source.permissions());
    return true;
}

} // namespace

bool scriptCopyFile(const QString &source, const QString &destination, const QString &mode)
{
    const ScriptPaths::Resolved from = ScriptPaths::resolve(source);
    if (!from.exists || !QFileInfo(from.path).isFile())
        return false;
    // The target is resolved again so that its folders and name match existing entries without
    // case.
    const ScriptPaths::Resolved to = ScriptPaths::resolve(targetPath(from.path, destination));
    if (!to.ambiguous.isEmpty())
        return false;
    // A target that does not exist yet is written whatever the mode.
    if (to.exists && !shouldReplace(QFileInfo(from.path), QFileInfo(to.path), copyMode(mode)))
        return false;
    return copyContents(from.path, to.path);
}
