/*
 * Claims a well-known name on the D-Bus session bus and exports this object's scriptable slots at
 * "/", so another process's PostMessage call arrives as the messagePosted signal. Each step that
 * fails logs its reason and leaves registered_ false.
 */
#include "app/AutomationBus.h"

#include "base/TLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

const QString serviceName = QStringLiteral("Tarnex69.TarnexApp");

} // namespace

AutomationBus::AutomationBus(TLog &log, QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        log.write(
            QStringLiteral("No D-Bus session bus, running without automation: ") + bus.lastError().message());
        return;
    }
    if (!bus.registerService(serviceName)) {
        log.write(
            QStringLiteral("%1 is held by another Tarnex; automation belongs to that one").arg(serviceName));
        return;
    }
    if (!bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportScriptableSlots)) {
        log.write(QStringLiteral("Cannot offer the automation object: ") + bus.lastError().message());
        // The name is released again, so it is never held without the object behind it.
        bus.unregisterService(serviceName);
        return;
    }
    registered_ = true;
}

void AutomationBus::PostMessage(uint number, int param)
{
    emit messagePosted(number, param);
}
