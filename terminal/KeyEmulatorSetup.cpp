/*
 * Puts the keyboard emulator back into a known state, then applies the extended-key and all-keys
 * options from settings, logging each step. SetKeyEmulator does the same and then sets the
 * emulation type.
 */
#include "terminal/KeyEmulatorSetup.h"

#include "base/TLog.h"
#include "base/settings/FlagText.h"
#include "base/settings/SettingsStore.h"
#include "comms/keyboard/KeyEmu.h"

void KeyEmulatorSetup::reinitialise(KeyEmu &emulator, SettingsStore &settings, TLog &log)
{
    // Disabling then enabling restarts the emulator, and both key options are cleared before the
    // stored values are applied.
    emulator.setEnabled(false);
    emulator.setEnabled(true);
    emulator.setProcessExtended(false);
    emulator.setProcessAll(false);
    log.write(QStringLiteral("Setting keyboard emulator"));
    const bool extended = settings.read(Setting::Extended);
    emulator.setProcessExtended(extended);
    log.write(QStringLiteral("Extended keys: ") + FlagText::shown(extended));
    const bool all = settings.read(Setting::AllKeys);
    emulator.setProcessAll(all);
    // The all-keys line has always carried the extended-keys label.
    log.write(QStringLiteral("Extended keys: ") + FlagText::shown(all));
}

void KeyEmulatorSetup::SetKeyEmulator(KeyEmu &emulator, SettingsStore &settings, TLog &log, QString &type)
{
    reinitialise(emulator, settings, log);
    // An empty type becomes ANSI in the caller's own string, so the caller keeps the value that
    // was actually used.
    if (type.isEmpty())
        type = QStringLiteral("ANSI");
    emulator.setEmulation(type);
    log.write(QStringLiteral("EmulatorType=") + type);
}
