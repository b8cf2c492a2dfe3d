/*
 * Lists the icons compiled into the :/icons resource and copies them into a folder. The resource
 * is registered once, on the first call to names().
 */
#include "extras/ShippedIcons.h"

#include "base/ProgramDir.h"
#include "base/files/AtomicWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The resource lives in a static library, so it is registered by hand.
static void registerIconsResource()
{
    Q_INIT_RESOURCE(icons);
}

namespace ShippedIcons {

QStringList names()
{
    // A function-local static runs the registration exactly once, before the first resource
    // lookup.
    static const bool registered = (registerIconsResource(), true);
    Q_UNUSED(registered);
    return QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name);
}

bool install(const QString &folder, QString *error)
{
    const QString dir = ProgramDir::withSlash(folder);
    // An existing folder is left untouched even if icons are missing from it, so icons the user
    // deleted stay deleted.
    if (QFileInfo::exists(dir))
        return true;
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("Cannot create folder %1 for the icons").arg(dir);
        return false;
    }
    for (const QString &name : names()) {
        QFile shipped(QStringLiteral(":/icons/") + name);
        if (!shipped.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The shipped icon %1 cannot be read").arg(name);
            return false;
        }
        // The first icon that cannot be written stops the loop, and the icons written before it
        // stay in place.
        const QString failure = writeFileAtomically(dir + name, shipped.readAll());
        if (!failure.isEmpty()) {
            *error = QStringLiteral("Cannot write icon %1: %2").arg(dir + name, failure);
            return false;
        }
    }
    return true;
}

} // namespace ShippedIcons
