/*
 * Resolves the user and machine settings folders from the environment and implements typed reads
 * and writes on the settings file of the currently selected root. Reads go through
 * currentDocument(), which stats the file and reparses it only when its inode, size or timestamps
 * differ from the cached version. Writes skip the cache: updateFileLocked re-reads the file under
 * its lock, one SettingsDocument change is applied, and the file is replaced atomically. Both
 * paths log through TLog and pass failures to the report callback. The section argument appears
 * only in log and failure texts, never in the stored name.
 */
#include "base/settings/SettingsStore.h"

#include "base/TLog.h"
#include "base/files/LockedUpdate.h"
#include "base/settings/SettingsDocument.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

const QString keyPath = QStringLiteral("/Ornwick/Tarnex/7.0");
// How long a write waits for another instance's write to finish.

QString withKey(QString base)
{
    // Trailing slashes are dropped so that, for example, "/home/u/.config/" does not give a double
    // slash before the fixed subfolder.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + keyPath;
}

} // namespace

SettingsFolders SettingsFolders::fromEnvironment(const QProcessEnvironment &env)
{
    QString user = env.value(QStringLiteral("TARNEX_CONFIG_HOME"));
    // An empty variable counts as unset, so the next fallback is tried.
    if (user.isEmpty())
        user = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (user.isEmpty())
        user = env.value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.config");
    const QString machine = env.value(QStringLiteral("TARNEX_SYSTEM_CONFIG"), QStringLiteral("/etc/xdg"));
    return {withKey(user), withKey(machine)};
}

SettingsStore::SettingsStore(SettingsFolders folders, TLog &log, FailureReport report)
    : m_folders(std::move(folders))
    , m_log(log)
    , m_report(std::move(report))
{ }

QString SettingsStore::folder() const
{
    return m_root == Root::User ? m_folders.user : m_folders.machine;
}

QString SettingsStore::filePath() const
{
    return folder() + QLatin1Char('/') + fileName();
}

void SettingsStore::fail(const QString &text)
{
    m_log.write(text);
    // The report callback is optional; without one, failures are only logged.
    if (m_report)
        m_report(text);
}

namespace {

// What tells one version of the file from another without reading it.
std::optional<SettingsStore::FileIdentity> identityOf(const QString &path)
{
    struct stat info;
    // A missing or inaccessible file gives nothing, which currentDocument() treats as no document
    // and readIfReadable as an absent file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return SettingsStore::FileIdentity{qint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
        qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)};
}

} // namespace

// The file parsed once per version: start-up reads many values.
const SettingsDocument *SettingsStore::currentDocument()
{
    const QString path = filePath();
    const auto identity = identityOf(path);
    if (!identity)
        return nullptr;
    // A hit needs the same path, because the root may have switched, and the same identity. A
    // refused oversized version stays refused until the file changes, so its warning is reported
    // once per version rather than on every read.
    if (m_cache && m_cache->path == path && m_cache->identity == *identity)
        return m_cache->refused ? nullptr : &m_cache->doc;
    // Dropped before reading, so a failed open or read leaves no stale document behind and the
    // next call tries again.
    m_cache.reset();
    // For example, a 2 MB file exceeds 1 048 576 bytes, so it is cached as refused and the message
    // names the limit as 1 MB.
    if (identity->size > maxFileBytes) {
        m_cache = Cache{path, *identity, {}, true};
        fail(QStringLiteral("%1 is larger than %2 MB and was not read; its values are not used")
                 .arg(QDir::toNativeSeparators(path))
                 .arg(maxFileBytes / (1024 * 1024)));
        return nullptr;
    }
    QFile file(path);
    // Open and read errors are not reported here; readValue then quietly returns the default.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    m_cache = Cache{path, *identity, SettingsDocument::parse(bytes), false};
    return &m_cache->doc;
}

template <typename T, typename Get>
T SettingsStore::readValue(
    const QString &what, const QString &failure, const QString &section, const QString &name, T def, Get get)
{
    const QString path = section + QLatin1Char('\\') + name;
    m_log.write(what + path);
    const SettingsDocument *current = currentDocument();
    if (!current)
        return def;
    const SettingsDocument &doc = *current;
    // An absent name returns the default without a report. A present value with the wrong type or
    // an undecodable payload still has a typeOf result, so it reaches the failure below.
    if (!doc.typeOf(name))
        return def;
    const auto value = get(doc);
    if (!value) {
        fail(failure + path);
        return def;
    }
    return *value;
}

QString SettingsStore::ReadSettingString(const QString &section, const QString &name, const QString &def)
{
    return readValue(QStringLiteral("Reading string:"), QStringLiteral("Failed on read string:"), section,
        name, def, [&](const SettingsDocument &doc) { return doc.string(name); });
}

qint32 SettingsStore::ReadSettingInteger(const QString &section, const QString &name, qint32 def)
{
    return readValue(QStringLiteral("Reading Integer:"), QStringLiteral("Failed on read integer:"), section,
        name, def, [&](const SettingsDocument &doc) { return doc.integer(name); });
}

bool SettingsStore::ReadSettingBool(const QString &section, const QString &name, bool def)
{
    return readValue(QStringLiteral("Reading Boolean:"), QStringLiteral("Failed on read boolean:"), section,
        name, def, [&](const SettingsDocument &doc) -> std::optional<bool> {
            const auto value = doc.integer(name);
            if (!value)
                return std::nullopt;
            // Booleans are stored as int values, and any nonzero number reads as true; for
            // example, "int:2" gives true.
            return *value != 0;
        });
}

QByteArray SettingsStore::ReadSettingBinary(const QString &section, const QString &name)
{
    return readValue(QStringLiteral("Reading BinaryData:"), QStringLiteral("Failed on read binary data:"),
        section, name, QByteArray(), [&](const SettingsDocument &doc) -> std::optional<QByteArray> {
            auto value = doc.binary(name);
            // Only the first maxBinaryRead (1024) bytes are returned, even when more are stored.
            if (value)
                value->truncate(maxBinaryRead);
            return value;
        });
}

template <typename Set>
bool SettingsStore::writeValue(const QString &failure, const QString &section, const QString &name, Set set)
{
    const QString path = filePath();
    // Set inside the callback and checked afterwards, because produce() returning nothing counts
    // as Unchanged, which update.ok() alone would accept as success.
    bool readable = true;
    const LockedUpdate update = updateFileLocked(path, [&]() -> std::optional<QByteArray> {
        QFile current(path);
        QByteArray bytes;
        if (current.exists()) {
            // An oversized or unreadable file is left unchanged and the write is reported as
            // failed, rather than the file being replaced by a document built from partial bytes.
            readable = current.size() <= maxFileBytes && current.open(QIODevice::ReadOnly);
            bytes = current.readAll();
            readable = readable && current.error() == QFileDevice::NoError;
            if (!readable)
                return std::nullopt;
        } else {
            // A new file starts with one comment line describing the format, which parse() keeps
            // as a non-value line.
            bytes = QByteArrayLiteral(
                "# Tarnex settings: Name=str:text, Name=int:number or Name=bin:hex bytes\n");
        }
        SettingsDocument doc = SettingsDocument::parse(bytes);
        set(doc);
        return doc.serialize();
    });
    if (update.ok() && readable)
        return true;
    fail(failure + section + QLatin1Char('\\') + name);
    return false;
}

void SettingsStore::WriteSettingString(const QString &section, const QString &name, const QString &value)
{
    writeValue(QStringLiteral("Failed on write string:"), section, name,
        [&](SettingsDocument &doc) { doc.setString(name, value); });
}

void SettingsStore::WriteSettingInteger(const QString &section, const QString &name, qint32 value)
{
    writeValue(QStringLiteral("Failed on write Integer:"), section, name,
        [&](SettingsDocument &doc) { doc.setInteger(name, value); });
}

void SettingsStore::WriteSettingBool(const QString &section, const QString &name, bool value)
{
    writeValue(QStringLiteral("Failed on write boolean:"), section, name,
        [&](SettingsDocument &doc) { doc.setInteger(name, value ? 1 : 0); });
}

bool SettingsStore::WriteSettingBinary(const QString &section, const QString &name, const QByteArray &value)
{
    return writeValue(QStringLiteral("Failed on write BinaryData:"), section, name,
        [&](SettingsDocument &doc) { doc.setBinary(name, value); });
}

QString SettingsStore::read(const StringSetting &setting)
{
    // A nullptr default, one the caller computes, reads as the empty string through this overload.
    return read(setting, QString::fromUtf8(setting.def ? setting.def : ""));
}

QString SettingsStore::read(const StringSetting &setting, const QString &def)
{
    return ReadSettingString(QString(), QString::fromLatin1(setting.name), def);
}

qint32 SettingsStore::read(const IntegerSetting &setting)
{
    return read(setting, setting.def);
}

qint32 SettingsStore::read(const IntegerSetting &setting, qint32 def)
{
    return ReadSettingInteger(QString(), QString::fromLatin1(setting.name), def);
}

bool SettingsStore::read(const BooleanSetting &setting)
{
    return ReadSettingBool(QString(), QString::fromLatin1(setting.name), setting.def);
}

QByteArray SettingsStore::read(const BinarySetting &setting)
{
    return ReadSettingBinary(QString(), QString::fromLatin1(setting.name));
}

std::optional<QByteArray> SettingsStore::readIfReadable(const BinarySetting &setting)
{
    const QString name = QString::fromLatin1(setting.name);
    // With no file at all, the value counts as absent, so the result is empty rather than nothing.
    if (!identityOf(filePath()))
        return QByteArray();
    const SettingsDocument *current = currentDocument();
    // The file exists but could not be read, or was refused as too large.
    if (!current) {
        fail(QStringLiteral("Failed on read binary data:\\") + name);
        return std::nullopt;
    }
    if (!current->typeOf(name))
        return QByteArray();
    // Read through ReadSettingBinary for its log line and 1024-byte cap. The binary() check below
    // then tells a wrong-typed or undecodable value, for which ReadSettingBinary returns empty,
    // from a value that is really stored empty.
    const QByteArray value = ReadSettingBinary(QString(), name);
    if (!current->binary(name))
        return std::nullopt;
    return value;
}

void SettingsStore::write(const StringSetting &setting, const QString &value)
{
    // Writes use writeName() and reads use name. Because lookups ignore case, both find the same
    // line, and the written spelling takes effect only when the line is new.
    WriteSettingString(QString(), QString::fromLatin1(setting.writeName()), value);
}

void SettingsStore::write(const IntegerSetting &setting, qint32 value)
{
    WriteSettingInteger(QString(), QString::fromLatin1(setting.writeName()), value);
}

void SettingsStore::write(const BooleanSetting &setting, bool value)
{
    WriteSettingBool(QString(), QString::fromLatin1(setting.writeName()), value);
}

bool SettingsStore::write(const BinarySetting &setting, const QByteArray &value)
{
    // BinarySetting has no separate written spelling, so reads and writes both use name.
    return WriteSettingBinary(QString(), QString::fromLatin1(setting.name), value);
}
