/*
 * Loads protocol options from the application settings, and applies a phonebook entry's options on
 * top of them while writing them back to the settings. Two tables pair each boolean and integer
 * option, through a member pointer, with its entry field and its setting, so both functions loop
 * over the same lists. The enum choices are handled one by one, because each has its own range to
 * check. Loading keeps the current value when an enum setting is out of range. Applying an entry
 * replaces every switch and number, but changes an enum choice only when the entry holds a valid
 * item number.
 */
#include "transfer/ProtocolOptionsStore.h"

#include "base/settings/FlagText.h"
#include "base/settings/SettingsStore.h"
#include "sessions/PhonebookEntry.h"

#include <optional>

namespace {

bool flag(const PhonebookEntry &entry, PhoneField field)
{
    return FlagText::isTrue(entry.get(field));
}

// A count or a delay: a non-negative decimal number, else `fallback`.
int number(const PhonebookEntry &entry, PhoneField field, int fallback)
{
    bool ok = false;
    const int value = entry.get(field).toInt(&ok);
    // A negative or non-numeric field, such as "-3" or "abc", gives the fallback, so such a value
    // never reaches the options.
    return ok && value >= 0 ? value : fallback;
}

// An item number of a list with `items` entries; none when the field holds
// something else (an entry saved before these options existed).
std::optional<int> item(const PhonebookEntry &entry, PhoneField field, int items)
{
    bool ok = false;
    const int value = entry.get(field).toInt(&ok);
    // With items = 4, only 0 to 3 pass; "4", "-1" or an empty field give none, and the caller
    // keeps the choice it had.
    if (!ok || value < 0 || value >= items)
        return std::nullopt;
    return value;
}

// The number of items in each enum's list, used as the exclusive upper bound by both the settings
// path and the entry path.
constexpr int writeFailActions = 4;
constexpr int zmodemFileOptions = 8;
constexpr int asciiTranslations = 4;

// The switches and numbers: the entry's field, the option and its setting.
struct Switch {
    PhoneField field;
    // A member pointer, so one loop can read or set the matching option in any ProtocolOptions.
    bool ProtocolOptions::*option;
    BooleanSetting setting;
};
constexpr Switch switches[] = {
    {PhoneField::Hincom, &ProtocolOptions::honorDirectory, Setting::HonorDirectory},
    {PhoneField::IncOut, &ProtocolOptions::includeDirectory, Setting::IncludeDirectory},
    {PhoneField::RtsLow, &ProtocolOptions::rtsLowForWrite, Setting::RTSLowforWrite},
    {PhoneField::Abortcd, &ProtocolOptions::abortNoCarrier, Setting::AbortNoCarrier},
    {PhoneField::FileOver, &ProtocolOptions::zmodemOptionOverride, Setting::ZmodemOptionOverride},
    {PhoneField::SkipNew, &ProtocolOptions::zmodemSkipNoFile, Setting::ZmodemSkipNoFile},
    {PhoneField::Crash, &ProtocolOptions::zmodemRecover, Setting::ZmodemRecover},
    {PhoneField::Z8K, &ProtocolOptions::zmodem8K, Setting::Zmodem8K},
};

struct Number {
    PhoneField field;
    int ProtocolOptions::*option;
    IntegerSetting setting;
    // What an entry without a number gives.
    int entryDefault;
};
// The entry defaults apply only to entries. Loading from the settings uses the option's current
// value as the fallback instead.
constexpr Number numbers[] = {
    {PhoneField::KBlock, &ProtocolOptions::kermitMaxLen, Setting::KermitMaxLen, 64},
    {PhoneField::KWindows, &ProtocolOptions::kermitMaxWindows, Setting::KermitMaxWindows, 0},
    {PhoneField::KTimeout, &ProtocolOptions::kermitTimeoutSecs, Setting::KermitTimeoutSecs, 5},
    {PhoneField::CharDelay, &ProtocolOptions::asciiCharDelayMs, Setting::AsciiCharDelay, 0},
    {PhoneField::Linedelay, &ProtocolOptions::asciiLineDelayMs, Setting::AsciiLineDelay, 0},
    {PhoneField::EofTo, &ProtocolOptions::asciiEofTimeoutTicks, Setting::AsciiEOFTimeout, 5},
};

} // namespace

void LoadProtocolOptions(SettingsStore &settings, ProtocolOptions &options)
{
    // Switches are read with no fallback passed to the settings store.
    for (const Switch &spec : switches)
        options.*spec.option = settings.read(spec.setting);
    // Each number falls back to what the options held before the read.
    for (const Number &spec : numbers)
        options.*spec.option = settings.read(spec.setting, options.*spec.option);
    // The value is range-checked before the cast, so the enum only ever holds one of its listed
    // items; an out-of-range setting leaves the option unchanged.
    if (const int action = settings.read(Setting::WriteFailAction); action >= 0 && action < writeFailActions)
        options.writeFailAction = WriteFailAction(action);
    if (const int option = settings.read(Setting::ZmodemFileOption);
        option >= 0 && option < zmodemFileOptions)
        options.zmodemFileOption = ZmodemFileOption(option);
    const int cr = settings.read(Setting::AsciiCRTranslation, int(options.asciiCr));
    if (cr >= 0 && cr < asciiTranslations)
        options.asciiCr = AsciiTranslation(cr);
    const int lf = settings.read(Setting::AsciiLFTranslation, int(options.asciiLf));
    if (lf >= 0 && lf < asciiTranslations)
        options.asciiLf = AsciiTranslation(lf);
}

void ApplyEntryProtocolOptions(
    const PhonebookEntry &entry, bool viaTapi, ProtocolOptions &options, SettingsStore &settings)
{
    for (const Switch &field : switches) {
        // Every switch and every number is overwritten from the entry and written to the settings
        // at once. A number field that does not hold a valid number gives the table's
        // entryDefault.
        options.*field.option = flag(entry, field.field);
        settings.write(field.setting, options.*field.option);
    }
    for (const Number &field : numbers) {
        options.*field.option = number(entry, field.field, field.entryDefault);
        settings.write(field.setting, options.*field.option);
    }
    // Unlike the switches and numbers, a missing or invalid item leaves both the option and its
    // setting as they were.
    if (const std::optional<int> action = item(entry, PhoneField::NameC, writeFailActions)) {
        options.writeFailAction = WriteFailAction(*action);
        settings.write(Setting::WriteFailAction, *action);
    }
    if (const std::optional<int> option = item(entry, PhoneField::Fileman, zmodemFileOptions)) {
        options.zmodemFileOption = ZmodemFileOption(*option);
        settings.write(Setting::ZmodemFileOption, *option);
    }
    if (const std::optional<int> cr = item(entry, PhoneField::CRTrans, asciiTranslations)) {
        options.asciiCr = AsciiTranslation(*cr);
        settings.write(Setting::AsciiCRTranslation, *cr);
    }
    if (const std::optional<int> lf = item(entry, PhoneField::LFTrans, asciiTranslations)) {
        options.asciiLf = AsciiTranslation(*lf);
        settings.write(Setting::AsciiLFTranslation, *lf);
    }
    // When viaTapi is set, abortNoCarrier is forced on whatever the entry says. This override is
    // not written to the settings, unlike the entry's own value written above.
    if (viaTapi)
        options.abortNoCarrier = true;
}
