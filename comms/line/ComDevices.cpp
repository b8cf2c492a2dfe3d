/*
 * Maps a COM number to a device path, letting a non-blank override, such as one read from
 * settings, take precedence.
 */
#include "comms/line/ComDevices.h"

#include "base/settings/SettingsStore.h"
#include "base/settings/SettingsTable.h"

namespace ComDevices {

QString devicePath(int comNumber, const Override &override)
{
    if (override) {
        const QString path = override(comNumber).trimmed();
        if (!path.isEmpty())
            return path;
    }
    if (comNumber < 1 || comNumber > maxComNumber)
        return {};
    static const char *const families[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"};
    const int index = comNumber - 1;
    // Numbers go in blocks of 32 per family: 1 is /dev/ttyS0, 33 is /dev/ttyUSB0 and 65 is
    // /dev/ttyACM0.
    return QString::fromLatin1(families[index / 32]) + QString::number(index % 32);
}

Override fromSettings(SettingsStore &settings)
{
    // The store is captured by reference and must outlive the returned function.
    return [&settings](int comNumber) {
        return settings.ReadSettingString(
            QString(), QLatin1String(Setting::comDevicePrefix) + QString::number(comNumber), QString());
    };
}

} // namespace ComDevices
