/*
 * Copies the telnet firewall's four settings (whether it is used, its host, port and prompt)
 * between the settings store and a TelnetFirewall value; load fills a fresh value, and save writes
 * each field back under the same setting.
 */
#include "sessions/TelnetFirewall.h"

#include "base/settings/SettingsStore.h"
#include "base/settings/SettingsTable.h"

TelnetFirewall TelnetFirewall::load(SettingsStore &settings)
{
    TelnetFirewall firewall;
    firewall.use = settings.read(Setting::TelnetUseFirewall);
    firewall.host = settings.read(Setting::TelnetFirewallHost);
    firewall.port = settings.read(Setting::TelnetFirewallPort);
    firewall.prompt = settings.read(Setting::TelnetFirewallPrompt);
    return firewall;
}

void TelnetFirewall::save(SettingsStore &settings) const
{
    settings.write(Setting::TelnetUseFirewall, use);
    settings.write(Setting::TelnetFirewallHost, host);
    settings.write(Setting::TelnetFirewallPort, port);
    settings.write(Setting::TelnetFirewallPrompt, prompt);
}
