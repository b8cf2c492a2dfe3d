/*
 * Installs the key map, the sounds and the icons in that order and collects each error message.
 * Only a key map failure clears keyMapInstalled, and each later step runs whatever happened to the
 * earlier ones.
 */
#include "extras/FirstStart.h"

#include "comms/keyboard/DefaultKeyMap.h"
#include "extras/ShippedIcons.h"
#include "extras/ShippedSounds.h"

FirstStart::Result FirstStart::seed(const QString &programDir)
{
    Result result;
    QString error;
    if (!DefaultKeyMap::install(programDir, &error)) {
        result.keyMapInstalled = false;
        result.errors << error;
    }
    // Without its sounds or icons the program still runs.
    if (!ShippedSounds::install(programDir + QStringLiteral("sounds"), &error))
        result.errors << error;
    if (!ShippedIcons::install(programDir + QStringLiteral("Icons"), &error))
        result.errors << error;
    return result;
}
