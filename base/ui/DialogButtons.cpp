/*
 * Builds button boxes for dialogs: OK and Cancel wired to accept and reject, optionally with Help,
 * each button named so tests can find it.
 */
#include "base/ui/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox *okCancelButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    // Added by text rather than as standard buttons so the '&' mnemonics apply; AcceptRole and
    // RejectRole still make the box emit accepted and rejected.
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QDialogButtonBox *OkCancelHelpButtons(QDialog &dialog)
{
    // A HelpRole button emits helpRequested, not accepted, so pressing it leaves the dialog open.
    QDialogButtonBox *buttons = okCancelButtons(&dialog);
    buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole)
        ->setObjectName(QStringLiteral("help"));
    return buttons;
}
