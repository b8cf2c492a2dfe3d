/*
 * Builds the file transfer protocol options dialog from four groups, General, Zmodem, Kermit and
 * Ascii, and moves values between its controls and a ProtocolOptionsChoices. setChoices fills the
 * controls and choices reads them back. Check boxes map to flags, lists to item indices, and the
 * Kermit and Ascii edits to their text as typed. Each field added through addHinted keeps its hint
 * in hints_, and no hint shows as a tool tip until setShowHints(true) is called. Help only emits
 * helpRequested, so the caller decides what to show.
 */
#include "transfer/ui/TProtOptions.h"

#include "base/ui/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Shared by the CR and LF lists. The chosen entry's index is the stored value, so the order of
// entries matters.
const QStringList asciiTranslations{QStringLiteral("none"), QStringLiteral("strip"),
    QStringLiteral("add CR before LF"), QStringLiteral("add LF after CR")};

// The box is created without a parent. Adding it to a layout that is set on a group gives it the
// group as parent.
QCheckBox *addCheck(QVBoxLayout *layout, const QString &caption, const QString &name)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    layout->addWidget(box);
    return box;
}

// Unparented until it is placed in a form row.
QComboBox *list(const QString &name, const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

// A maxLength of 0 or less leaves QLineEdit's own default limit.
QLineEdit *edit(const QString &name, int maxLength = 0)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    return field;
}

// A list's item, or the first when the number is none of its items.
void choose(QComboBox *combo, int item)
{
    // For example, a stored 5 for the four-entry translation list, or -1, shows item 0.
    combo->setCurrentIndex(item >= 0 && item < combo->count() ? item : 0);
}

} // namespace

TProtOptions::TProtOptions(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProtOptions"));
    setWindowTitle(QStringLiteral("File transfer protocol options"));
    auto *groups = new QGridLayout;
    // General and Zmodem sit on the top row, Kermit and Ascii below them.
    groups->addWidget(buildGeneral(), 0, 0);
    groups->addWidget(buildZmodem(), 0, 1);
    groups->addWidget(buildKermit(), 1, 0);
    groups->addWidget(buildAscii(), 1, 1);

    QDialogButtonBox *buttons = OkCancelHelpButtons(*this);
    // Help is forwarded as a signal, not handled here.
    connect(buttons, &QDialogButtonBox::helpRequested, this, &TProtOptions::helpRequested);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

QWidget *TProtOptions::buildGeneral()
{
    auto *group = new QGroupBox(QStringLiteral("General"));
    auto *layout = new QVBoxLayout(group);
    honorDirectory_
        = addCheck(layout, QStringLiteral("Honor incoming directory"), QStringLiteral("chkHonor"));
    includeDirectory_
        = addCheck(layout, QStringLiteral("Include outgoing directory"), QStringLiteral("chkInclude"));
    rtsLowForWrite_
        = addCheck(layout, QStringLiteral("Set RTS low for disk writes"), QStringLiteral("chkRtsLow"));
    abortNoCarrier_
        = addCheck(layout, QStringLiteral("Abort if carrier (DCD) lost"), QStringLiteral("chkAbortCd"));
    launchApp_
        = addCheck(layout, QStringLiteral("Launch associated program"), QStringLiteral("chkLaunchApp"));
    // The four entries' indices, 0 to 3, are what choices() stores as writeFailAction.
    writeFailAction_ = list(QStringLiteral("cbNameCollision"),
        {QStringLiteral("none"), QStringLiteral("reject "), QStringLiteral("rename "),
            QStringLiteral("overwrite ")});
    // Placed below the check boxes, with its hint recorded.
    addHintedBelow(layout, QStringLiteral("Name collision"), writeFailAction_,
        QStringLiteral("Various actions to take if the incoming file's name matches a file allready on your "
                       "computer. Does not apply to the zmodem protocol."));
    return group;
}

QWidget *TProtOptions::buildZmodem()
{
    auto *group = new QGroupBox(QStringLiteral("Zmodem"));
    auto *layout = new QVBoxLayout(group);
    zmodemOptionOverride_
        = addCheck(layout, QStringLiteral("File options override"), QStringLiteral("chkOverride"));
    zmodemSkipNoFile_
        = addCheck(layout, QStringLiteral("Skip if not existing"), QStringLiteral("chkSkipNew"));
    zmodemRecover_ = addCheck(layout, QStringLiteral("Crash recovery"), QStringLiteral("chkCrash"));
    zmodem8K_ = addCheck(layout, QStringLiteral("8K mode"), QStringLiteral("chk8K"));
    autoZmodem_ = addCheck(layout, QStringLiteral("Auto Zmodem download"), QStringLiteral("chkAutoZmodem"));
    // Eight entries, stored by index 0 to 7 as zmodemFileOption.
    zmodemFileOption_ = list(QStringLiteral("cbFileManagement"),
        {QStringLiteral("none"), QStringLiteral("newer or longer"), QStringLiteral("CRC different"),
            QStringLiteral("append"), QStringLiteral("overwrite"), QStringLiteral("newer"),
            QStringLiteral("different"), QStringLiteral("reject")});
    addHintedBelow(layout, QStringLiteral("File managment:"), zmodemFileOption_,
        QStringLiteral("Various Zmodem file options if a file exists on your system and you are trying to "
                       "download a file with the same name."));
    return group;
}

QWidget *TProtOptions::buildKermit()
{
    auto *group = new QGroupBox(QStringLiteral("Kermit"));
    auto *form = new QFormLayout(group);
    // These lengths limit typed characters only: 4 for block length, 2 for windows and 3 for
    // timeout. The values are not range checked here.
    kermitMaxLen_ = edit(QStringLiteral("edBlockLength"), 4);
    kermitMaxWindows_ = edit(QStringLiteral("edWindows"), 2);
    kermitTimeoutSecs_ = edit(QStringLiteral("edTimeout"), 3);
    addHinted(form, QStringLiteral("Block length:"), kermitMaxLen_,
        QStringLiteral("Dtermines the maximum number of bytes in one Kermit packet. Usually 94."));
    addHinted(form, QStringLiteral("Windows:"), kermitMaxWindows_,
        QStringLiteral(
            "Determines whether Kermit sliding windows control is enabled. A value of 1 - 27 enabled "
            "sliding windows."));
    addHinted(form, QStringLiteral("Timeout (seconds):"), kermitTimeoutSecs_,
        QStringLiteral("Determines how long Kermit waits for the next expected byte."));
    return group;
}

QWidget *TProtOptions::buildAscii()
{
    auto *group = new QGroupBox(QStringLiteral("Ascii"));
    auto *form = new QFormLayout(group);
    // The Ascii edits have no length limit.
    asciiCharDelay_ = edit(QStringLiteral("edCharDelay"));
    asciiLineDelay_ = edit(QStringLiteral("edLineDelay"));
    asciiEofTimeout_ = edit(QStringLiteral("edEofTimeout"));
    // Two separate lists filled from the same entries, so CR and LF can be set apart.
    asciiCr_ = list(QStringLiteral("cbCrTranslation"), asciiTranslations);
    asciiLf_ = list(QStringLiteral("cbLfTranslation"), asciiTranslations);
    addHinted(form, QStringLiteral("Inter-char delay"), asciiCharDelay_,
        QStringLiteral("Millisecond delay between the transfer of each character."));
    addHinted(form, QStringLiteral("Inter-line delay"), asciiLineDelay_,
        QStringLiteral("Millisecond delay between the transmission of a line."));
    addHinted(form, QStringLiteral("EOF timeout:"), asciiEofTimeout_,
        QStringLiteral(
            "Determines the number of ticks before an ASCII transfer is automatically terminated."));
    addHinted(form, QStringLiteral("CR translation:"), asciiCr_,
        QStringLiteral("How Tarnex handles a CR in a Ascii file transfer."));
    addHinted(form, QStringLiteral("LF translation:"), asciiLf_,
        QStringLiteral("How Tarnex handles a line feed character in an ascii  download."));
    return group;
}

// A captioned field under a group's check boxes, the space left below it.
void TProtOptions::addHintedBelow(
    QVBoxLayout *layout, const QString &caption, QWidget *field, const QString &hint)
{
    // The form goes in before the stretch, so spare height gathers below the field instead of
    // between it and the check boxes.
    auto *form = new QFormLayout;
    layout->addLayout(form);
    layout->addStretch();
    addHinted(form, caption, field, hint);
}

void TProtOptions::addHinted(QFormLayout *form, const QString &caption, QWidget *field, const QString &hint)
{
    form->addRow(caption, field);
    // Each captioned field is recorded so setShowHints can reach it later. Check boxes have no
    // hint.
    hints_.append({field, hint});
}

void TProtOptions::setShowHints(bool show)
{
    // Turning hints off sets an empty tool tip, so none is shown.
    for (const auto &[control, hint] : std::as_const(hints_))
        control->setToolTip(show ? hint : QString());
}

// Each list goes through choose, so an out of range stored index shows the first entry.
void TProtOptions::setChoices(const ProtocolOptionsChoices &choices)
{
    honorDirectory_->setChecked(choices.honorDirectory);
    includeDirectory_->setChecked(choices.includeDirectory);
    rtsLowForWrite_->setChecked(choices.rtsLowForWrite);
    abortNoCarrier_->setChecked(choices.abortNoCarrier);
    launchApp_->setChecked(choices.launchApp);
    choose(writeFailAction_, choices.writeFailAction);
    zmodemOptionOverride_->setChecked(choices.zmodemOptionOverride);
    zmodemSkipNoFile_->setChecked(choices.zmodemSkipNoFile);
    zmodemRecover_->setChecked(choices.zmodemRecover);
    zmodem8K_->setChecked(choices.zmodem8K);
    autoZmodem_->setChecked(choices.autoZmodem);
    choose(zmodemFileOption_, choices.zmodemFileOption);
    // Text fields are filled with the stored strings, without checks.
    kermitMaxLen_->setText(choices.kermitMaxLen);
    kermitMaxWindows_->setText(choices.kermitMaxWindows);
    kermitTimeoutSecs_->setText(choices.kermitTimeoutSecs);
    asciiCharDelay_->setText(choices.asciiCharDelay);
    asciiLineDelay_->setText(choices.asciiLineDelay);
    asciiEofTimeout_->setText(choices.asciiEofTimeout);
    choose(asciiCr_, choices.asciiCr);
    choose(asciiLf_, choices.asciiLf);
}

// The inverse of setChoices: each control is read back into the same field it was filled from.
ProtocolOptionsChoices TProtOptions::choices() const
{
    ProtocolOptionsChoices choices;
    choices.honorDirectory = honorDirectory_->isChecked();
    choices.includeDirectory = includeDirectory_->isChecked();
    choices.rtsLowForWrite = rtsLowForWrite_->isChecked();
    choices.abortNoCarrier = abortNoCarrier_->isChecked();
    choices.launchApp = launchApp_->isChecked();
    // The index counts from 0. After setChoices it is never -1, because choose always picks an
    // existing entry.
    choices.writeFailAction = writeFailAction_->currentIndex();
    choices.zmodemOptionOverride = zmodemOptionOverride_->isChecked();
    choices.zmodemSkipNoFile = zmodemSkipNoFile_->isChecked();
    choices.zmodemRecover = zmodemRecover_->isChecked();
    choices.zmodem8K = zmodem8K_->isChecked();
    choices.autoZmodem = autoZmodem_->isChecked();
    choices.zmodemFileOption = zmodemFileOption_->currentIndex();
    // Edit texts come back as typed, including empty or non-numeric text.
    choices.kermitMaxLen = kermitMaxLen_->text();
    choices.kermitMaxWindows = kermitMaxWindows_->text();
    choices.kermitTimeoutSecs = kermitTimeoutSecs_->text();
    choices.asciiCharDelay = asciiCharDelay_->text();
    choices.asciiLineDelay = asciiLineDelay_->text();
    choices.asciiEofTimeout = asciiEofTimeout_->text();
    choices.asciiCr = asciiCr_->currentIndex();
    choices.asciiLf = asciiLf_->currentIndex();
    return choices;
}
