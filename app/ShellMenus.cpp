/*
 * Wires the window's logging, status-bar and hint toggles and the Status, About and web-site
 * entries, and moves the two display switches to and from settings. Toggles call LoggingOptions or
 * the setters, which keep each check mark and the window in step. load expects the logging options
 * to be loaded already, and save writes the check states as they are at that moment.
 */
#include "app/ShellMenus.h"

#include "app/StatusReport.h"
#include "app/TMainform.h"
#include "base/DocumentLauncher.h"
#include "base/HelpService.h"
#include "base/settings/SettingsStore.h"
#include "base/settings/SettingsTable.h"
#include "base/ui/AboutBox.h"
#include "base/ui/StatusWindow.h"
#include "sessions/LoggingOptions.h"
#include "terminal/KeyboardSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ShellMenus::ShellMenus(TMainform &window, LoggingOptions &logging, Comport &port, DocumentLauncher &launcher,
    KeyboardSource keyboard, QObject *parent)
    : QObject(parent)
    , window_(window)
    , logging_(logging)
    , port_(port)
    , launcher_(launcher)
    , keyboard_(std::move(keyboard))
{
    const WindowActions &actions = window_.actions().window;
    // A checkable entry that calls `apply` with its new state.
    const auto toggle = [this](QAction *action, auto apply) {
        action->setEnabled(true);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, apply);
    };
    toggle(actions.applicationLogging, [this](bool on) { logging_.setApplicationLogging(on); });
    toggle(actions.protocolLogging, [this](bool on) { logging_.setProtocolLogging(on); });
    toggle(actions.comportLogging, [this](bool on) { logging_.setComportLogging(on); });
    toggle(actions.showComStat, [this](bool on) { setShowComStat(on); });
    toggle(actions.showHints, [this](bool on) { setShowHints(on); });

    const auto action = [this](QAction *entry, auto run) {
        entry->setEnabled(true);
        connect(entry, &QAction::triggered, this, run);
    };
    action(actions.status, [this] { showStatus(); });
    action(actions.about, [this] { AboutBox(&window_).exec(); });
    action(actions.companyWebSite, [this] { launcher_.open(companySite()); });
}

void ShellMenus::load(SettingsStore &store)
{
    const WindowActions &actions = window_.actions().window;
    actions.applicationLogging->setChecked(logging_.applicationLogging());
    actions.protocolLogging->setChecked(logging_.protocolLogging());
    actions.comportLogging->setChecked(logging_.comportLogging());
    // Both settings go through the setters, so the check mark and the window change together.
    setShowComStat(store.read(Setting::ShowComStat));
    setShowHints(store.read(Setting::ShowHint));
}

void ShellMenus::save(SettingsStore &store) const
{
    store.write(Setting::ShowComStat, window_.actions().window.showComStat->isChecked());
    store.write(Setting::ShowHint, showHints());
}

void ShellMenus::setShowComStat(bool show)
{
    // The check state is set here explicitly because load calls this without any click.
    window_.actions().window.showComStat->setChecked(show);
    window_.showStatusBar(show);
}

void ShellMenus::setShowHints(bool show)
{
    window_.actions().window.showHints->setChecked(show);
    window_.ShowBHint(show);
}

bool ShellMenus::showHints() const
{
    return window_.actions().window.showHints->isChecked();
}

void ShellMenus::showStatus()
{
    // The report is built afresh each time the window opens, with the keyboard options read from
    // the callback at that moment.
    StatusWindow status(statusReport(port_, *window_.terminal(), keyboard_()), &window_);
    connect(&status, &StatusWindow::helpRequested, this,
        [this] { emit helpRequested(HelpService::statusWindow); });
    status.exec();
}

QUrl ShellMenus::companySite()
{
    const QString installed
        = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/tarnex/README.md");
    // The installed README is looked for relative to the executable's folder: from /usr/bin, the
    // share/doc path cleans to /usr/share/doc/.... When that file is absent, the path compiled in
    // from the source tree is used.
    const QString readme = QFileInfo::exists(installed) ? installed : QStringLiteral(TARNEX_SOURCE_README);
    return QUrl::fromLocalFile(QDir::cleanPath(readme));
}
