// The menu entries of the ports: names, the telnet firewall and the line
// signals of the terminal pop-up.
#include "app/Application.h"

#include "sessions/ui/PortRenameForm.h"
#include "sessions/ui/TelnetFirewallDialog.h"

#include <QAction>

void Application::wirePorts()
{
    // Each entry is enabled as it is connected, so an entry shows as usable only once it has a
    // handler.
    const auto wire = [this](QAction *entry, auto handler) {
        entry->setEnabled(true);
        connect(entry, &QAction::triggered, this, handler);
    };
    const SessionActions &actions = window_.actions().sessions;
    wire(actions.comportNaming, [this] {
        // The rename dialog lists the devices named in settings; `portNaming_` does the renaming
        // through it.
        QtPortRenameDialog dialog(&window_, ComDevices::fromSettings(settings_));
        portNaming_->Comportnaming1Click(dialog);
    });
    wire(actions.telnetFirewall, [this] {
        // The firewall dialog opens only after the admin lock check passes.
        if (!adminLock_.AdminCheck())
            return;
        TelnetFirewallDialog dialog(&window_);
        dialog.edit(telnetFirewall_);
    });
    // Each DTR and RTS entry maps to one line-signal action.
    wire(actions.dropDtr, [this] { lineSignals_.DropDTR1Click(); });
    wire(actions.raiseDtr, [this] { lineSignals_.RaiseDTR1Click(); });
    wire(actions.raiseRts, [this] { lineSignals_.RaiseRTS1Click(); });
    wire(actions.dropRts, [this] { lineSignals_.DropRTS1Click(); });
}
