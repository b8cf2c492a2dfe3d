/*
 * Converts the keyboard options between SettingsStore and a plain value. load normalises the
 * stored emulation name. save writes the options back, together with two flags that it takes live
 * from the emulator rather than from this object.
 */
#include "terminal/KeyboardSettings.h"

#include "base/settings/SettingsStore.h"
#include "comms/keyboard/KeyEmu.h"

QString KeyboardSettings::normalisedType(const QString &stored)
{
    // Trimmed and matched without regard to case, so " vt100 " loads as VT100N. A blank value
    // becomes ANSI, and any other name passes through trimmed with its case unchanged.
    const QString type = stored.trimmed();
    if (type.isEmpty())
        return QStringLiteral("ANSI");
    if (type.compare(QLatin1String("VT100"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("VT100N");
    if (type.compare(QLatin1String("VT220"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("VT220N");
    return type;
}

KeyboardSettings KeyboardSettings::load(SettingsStore &store)
{
    KeyboardSettings settings;
    settings.emulationType = normalisedType(store.read(Setting::KeyEmu));
    settings.mapF = store.read(Setting::MapF);
    settings.addLf = store.read(Setting::Addlf);
    settings.addCr = store.read(Setting::AddCR);
    settings.echo = store.read(Setting::Echo);
    return settings;
}

void KeyboardSettings::save(SettingsStore &store, const KeyEmu &emulator) const
{
    store.write(Setting::KeyEmu, emulationType);
    // The extended and all-keys flags are not fields of this object; the emulator holds them,
    // which is why save needs it.
    store.write(Setting::Extended, emulator.processExtended());
    store.write(Setting::AllKeys, emulator.processAll());
    store.write(Setting::MapF, mapF);
    store.write(Setting::Addlf, addLf);
    store.write(Setting::AddCR, addCr);
    store.write(Setting::Echo, echo);
}
