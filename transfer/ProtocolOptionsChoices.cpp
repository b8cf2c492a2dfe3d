/*
 * Converts between the stored protocol options and the values the options dialog edits, in both
 * directions. from() gathers a ProtocolOptions and the TransferSwitches into one value, turning
 * each enum choice into its item number and each count or delay into decimal text. store() writes
 * that value back: the two switches go into TransferSwitches and every other choice into a
 * phonebook entry field, as flag text or a decimal string.
 */
#include "transfer/ProtocolOptionsChoices.h"

#include "base/settings/FlagText.h"
#include "sessions/PhonebookEntry.h"

ProtocolOptionsChoices ProtocolOptionsChoices::from(
    const ProtocolOptions &options, const TransferSwitches &switches)
{
    ProtocolOptionsChoices choices;
    choices.honorDirectory = options.honorDirectory;
    choices.includeDirectory = options.includeDirectory;
    choices.rtsLowForWrite = options.rtsLowForWrite;
    choices.abortNoCarrier = options.abortNoCarrier;
    choices.launchApp = switches.launchApp;
    // Enum choices become plain item numbers, the index of the choice in the dialog's list.
    choices.writeFailAction = int(options.writeFailAction);
    choices.zmodemOptionOverride = options.zmodemOptionOverride;
    choices.zmodemSkipNoFile = options.zmodemSkipNoFile;
    choices.zmodemRecover = options.zmodemRecover;
    choices.zmodem8K = options.zmodem8K;
    choices.autoZmodem = switches.autoZmodem;
    choices.zmodemFileOption = int(options.zmodemFileOption);
    // Counts and delays become text for editing. store() writes that text to the entry exactly as
    // it stands, so nothing here rejects a value that is not a non-negative number; the loading
    // side does that.
    choices.kermitMaxLen = QString::number(options.kermitMaxLen);
    choices.kermitMaxWindows = QString::number(options.kermitMaxWindows);
    choices.kermitTimeoutSecs = QString::number(options.kermitTimeoutSecs);
    choices.asciiCharDelay = QString::number(options.asciiCharDelayMs);
    choices.asciiLineDelay = QString::number(options.asciiLineDelayMs);
    choices.asciiEofTimeout = QString::number(options.asciiEofTimeoutTicks);
    choices.asciiCr = int(options.asciiCr);
    choices.asciiLf = int(options.asciiLf);
    return choices;
}

// Only the entry and the switches change here. ProtocolOptions itself is not touched.
void ProtocolOptionsChoices::store(PhonebookEntry &entry, TransferSwitches &switches) const
{
    // The two switches have no phonebook field, so they are not written to the entry.
    switches.autoZmodem = autoZmodem;
    switches.launchApp = launchApp;
    entry.set(PhoneField::Hincom, FlagText::fromChecked(honorDirectory));
    entry.set(PhoneField::IncOut, FlagText::fromChecked(includeDirectory));
    entry.set(PhoneField::RtsLow, FlagText::fromChecked(rtsLowForWrite));
    entry.set(PhoneField::Abortcd, FlagText::fromChecked(abortNoCarrier));
    // The write-fail action is saved under the NameC field as its item number, for example "2".
    entry.set(PhoneField::NameC, QString::number(writeFailAction));
    entry.set(PhoneField::FileOver, FlagText::fromChecked(zmodemOptionOverride));
    entry.set(PhoneField::SkipNew, FlagText::fromChecked(zmodemSkipNoFile));
    entry.set(PhoneField::Crash, FlagText::fromChecked(zmodemRecover));
    entry.set(PhoneField::Z8K, FlagText::fromChecked(zmodem8K));
    entry.set(PhoneField::Fileman, QString::number(zmodemFileOption));
    entry.set(PhoneField::KBlock, kermitMaxLen);
    entry.set(PhoneField::KWindows, kermitMaxWindows);
    entry.set(PhoneField::KTimeout, kermitTimeoutSecs);
    entry.set(PhoneField::CharDelay, asciiCharDelay);
    entry.set(PhoneField::Linedelay, asciiLineDelay);
    entry.set(PhoneField::EofTo, asciiEofTimeout);
    entry.set(PhoneField::CRTrans, QString::number(asciiCr));
    entry.set(PhoneField::LFTrans, QString::number(asciiLf));
}
