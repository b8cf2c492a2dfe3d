/*
 * Copies the four default event sounds from the :/sounds resource into a folder. The resource is
 * registered once, on the first call to install.
 */
#include "extras/ShippedSounds.h"

#include "base/FileNames.h"
#include "base/ProgramDir.h"
#include "base/files/AtomicWrite.h"
#include "base/settings/SettingsTable.h"

#include <QDir>
#include <QFile>

// The resource lives in a static library, so it is registered by hand.
static void registerSoundsResource()
{
    Q_INIT_RESOURCE(sounds);
}

namespace ShippedSounds {

bool install(const QString &folder, QString *error)
{
    static const bool registered = (registerSoundsResource(), true);
    Q_UNUSED(registered);
    const QString dir = ProgramDir::withSlash(folder);
    // Unlike the icon folder, this folder may already exist. In that case mkpath succeeds, and
    // each missing sound is still added.
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("Cannot create folder %1 for the sounds").arg(dir);
        return false;
    }
    for (const char *name : {Setting::defaultConnectWav, Setting::defaultDisconnectWav,
             Setting::defaultFileCompleteWav, Setting::defaultFileFailedWav}) {
        const QString fileName = QString::fromLatin1(name);
        // FileNames::lookup finds the file under any spelling of its name, so a sound that is
        // already there keeps the user's copy.
        if (QFile::exists(FileNames::lookup(dir, fileName)))
            continue;
        QFile shipped(QStringLiteral(":/sounds/") + fileName);
        if (!shipped.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The shipped sound %1 is missing").arg(fileName);
            return false;
        }
        // A write failure stops the loop, and the sounds written before it stay.
        const QString failure = writeFileAtomically(dir + fileName, shipped.readAll());
        if (!failure.isEmpty()) {
            *error = QStringLiteral("Cannot write sound %1: %2").arg(dir + fileName, failure);
            return false;
        }
    }
    return true;
}

} // namespace ShippedSounds
