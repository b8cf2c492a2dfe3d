/*
 * A modal dialog that edits a TelnetFirewall record in place. edit() copies the record's flag,
 * host, port and prompt into a check box and three text fields, then runs the dialog. Only when
 * the dialog is accepted are the fields copied back into the record. The port and prompt are
 * passed through as plain text, with no checking. The widgets are built once in the constructor,
 * so one dialog can edit records repeatedly.
 */
#include "sessions/ui/TelnetFirewallDialog.h"

#include "base/ui/DialogButtons.h"
#include "sessions/TelnetFirewall.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Gives the field an object name so it can be looked up by name; the parent widget owns it.
QLineEdit *namedField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

} // namespace

TelnetFirewallDialog::TelnetFirewallDialog(QWidget *parent)
    : QDialog(parent)
    , use_(new QCheckBox(QStringLiteral("Use firewall"), this))
    , host_(namedField(QStringLiteral("txtHost"), this))
    , port_(namedField(QStringLiteral("txtPort"), this))
    , prompt_(namedField(QStringLiteral("txtPrompt"), this))
{
    setObjectName(QStringLiteral("TelnetFirewallForm"));
    setWindowTitle(QStringLiteral("Telnet firewall properties"));
    use_->setObjectName(QStringLiteral("chkUseFirewall"));
    auto *form = new QFormLayout;
    form->addRow(use_);
    form->addRow(QStringLiteral("Firewall host"), host_);
    form->addRow(QStringLiteral("Firewall port"), port_);
    form->addRow(QStringLiteral("Firewall Prompt"), prompt_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    setMinimumWidth(320);
}

bool TelnetFirewallDialog::edit(TelnetFirewall &firewall)
{
    use_->setChecked(firewall.use);
    // An empty stored host is shown as a fixed default, so accepting without touching the field
    // stores that default instead of an empty host.
    host_->setText(firewall.host.isEmpty() ? QStringLiteral("127.0.0.1") : firewall.host);
    port_->setText(firewall.port);
    prompt_->setText(firewall.prompt);
    // On Cancel or close the record is left untouched, and false tells the caller nothing changed.
    if (exec() != QDialog::Accepted)
        return false;
    firewall.use = use_->isChecked();
    firewall.host = host_->text();
    firewall.port = port_->text();
    firewall.prompt = prompt_->text();
    return true;
}
