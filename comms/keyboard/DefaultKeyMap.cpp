/*
 * Supplies the key map shipped as a Qt resource, and writes it into the program folder when no key
 * map file is there yet.
 */
#include "comms/keyboard/DefaultKeyMap.h"

#include "base/FileNames.h"
#include "base/files/AtomicWrite.h"

#include <QDir>
#include <QFile>

// The resource lives in a static library, so it is registered by hand.
static void registerKeyboardResource()
{
    Q_INIT_RESOURCE(keyboard);
}

namespace DefaultKeyMap {

QString pathIn(const QString &programDir)
{
    return FileNames::lookup(programDir, QString::fromLatin1(fileName));
}

QString text()
{
    // The function-local static registers the resource once, on the first call.
    static const bool registered = (registerKeyboardResource(), true);
    Q_UNUSED(registered);
    QFile shipped(QStringLiteral(":/keyboard/Keybrd.ini"));
    if (!shipped.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(shipped.readAll());
}

bool install(const QString &programDir, QString *error)
{
    const QString path = pathIn(programDir);
    // An existing file, whatever it holds, is never overwritten.
    if (QFile::exists(path))
        return true;
    if (!QDir().mkpath(programDir)) {
        *error = QStringLiteral("Cannot create folder %1 for the key map").arg(programDir);
        return false;
    }
    // A write failure is reported with the path through error, which must then be non-null.
    const QString failure = writeFileAtomically(path, text().toUtf8());
    if (failure.isEmpty())
        return true;
    *error = QStringLiteral("Cannot write key map %1: %2").arg(path, failure);
    return false;
}

} // namespace DefaultKeyMap
