/*
 * Keeps fixed-field records in a sectioned text file, with an in-memory IniDocument kept in step
 * with the file. The constructor checks the field list and finds the key field, and open resolves
 * the path and creates the file when it is missing. Reads go through current, which parses the
 * file again only when its size or time stamp differ from m_size and m_stamp. Every change goes
 * through modify, which reads the file again under the lock, changes a copy, refreshes the record
 * count, writes it and then records the new bytes, size and stamp. A value of -1 in m_size marks
 * m_doc as matching no file, so the next read or write starts from the disk.
 */
#include "sessions/store/RecordStore.h"

#include "base/FileNames.h"
#include "base/files/LockedUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QString indexSection = QStringLiteral("Index");
const QString defaultsSection = QStringLiteral("Defaults");
const QString entriesKey = QStringLiteral("_Entries");
// Value of every index entry, and also a field value that reads back as empty.
const QString listed = QStringLiteral("#");

// Line breaks would end the line and start new keys or sections.
QString oneLine(QString text)
{
    // Example: " a\r\nb " becomes "a  b"; the two breaks turn into spaces and the ends are
    // trimmed.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace

RecordStore::RecordStore(
    const QString &fileName, const StoreFields &fields, const QString &keyField, const QString &fallbackDir)
    : m_fileName(fileName)
    , m_fields(fields)
    , m_fallbackDir(fallbackDir)
{
    // Both a field list and a key field are needed; the checks below throw before the store is
    // ever usable.
    if (m_fields.isEmpty())
        fail(StoreError::Code::FieldListEmpty, QStringLiteral("The record has no fields"));
    // One byte is counted after each field: fields of length 30 and 20 give 52 against
    // maxRecordSize.
    int size = 0;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const StoreField &field = m_fields[i];
        if (field.name.isEmpty() || field.name.size() > maxFieldNameLength || field.maxLength < 1)
            fail(StoreError::Code::FieldTooLong,
                QStringLiteral("Field name \"%1\" is not usable").arg(field.name));
        // Matched without regard to case; when several names match, the last one becomes the key.
        if (field.name.compare(keyField, Qt::CaseInsensitive) == 0)
            m_key = i;
        size += field.maxLength + 1;
        m_fieldIndex.insert(field.name, i);
        // The case-folded index is the fallback fieldValues uses when a key is not spelled exactly
        // as the field.
        m_foldedFieldIndex.insert(field.name.toCaseFolded(), i);
    }
    // m_key is still -1 only when no field matched keyField.
    if (m_key < 0)
        fail(StoreError::Code::FieldListEmpty,
            QStringLiteral("The key field %1 is not in the record").arg(keyField));
    if (m_fields[m_key].maxLength > maxKeyLength)
        fail(StoreError::Code::FieldTooLong, QStringLiteral("The key field %1 is too long").arg(keyField));
    if (size > maxRecordSize)
        fail(StoreError::Code::RecordTooLarge, QStringLiteral("A record takes %1 bytes").arg(size));
}

// Every error leaves through this throw, so no code after a call to fail runs.
void RecordStore::fail(StoreError::Code code, const QString &message) const
{
    throw StoreError(code, message);
}

// Clearing m_path makes isOpen false, and m_size -1 stops the old cache from matching the new
// file; the store is opened again only if it was open before.
void RecordStore::setFileName(const QString &fileName)
{
    const bool wasOpen = isOpen();
    m_fileName = fileName;
    m_path.clear();
    m_size = -1;
    if (wasOpen)
        open();
}

QString RecordStore::resolvePath() const
{
    const QString named = FileNames::resolve(m_fileName);
    // A name that exists, contains a '/', or has no fallback folder is used as resolved;
    // otherwise, for example, a missing "phone.db" is looked up in m_fallbackDir.
    if (QFileInfo::exists(named) || m_fileName.contains(QLatin1Char('/')) || m_fallbackDir.isEmpty())
        return named;
    return FileNames::lookup(m_fallbackDir, m_fileName);
}

QByteArray RecordStore::readFile() const
{
    QFile file(m_path);
    // The size is checked before anything is read, so a huge file is refused without being loaded.
    if (file.size() > maxFileBytes)
        fail(StoreError::Code::CannotRead,
            QStringLiteral("%1 is larger than %2 MB: it is not read, and left as it is")
                .arg(m_path)
                .arg(maxFileBytes / (1024 * 1024)));
    if (!file.open(QIODevice::ReadOnly))
        fail(StoreError::Code::CannotRead,
            QStringLiteral("%1 cannot be read: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll gives no error of its own, so a failed read shows up only in error().
    if (file.error() != QFileDevice::NoError)
        fail(StoreError::Code::CannotRead,
            QStringLiteral("%1 cannot be read: %2").arg(m_path, file.errorString()));
    return bytes;
}

IniDocument RecordStore::load()
{
    return parsed(readFile());
}

IniDocument RecordStore::parsed(const QByteArray &bytes)
{
    // Size, stamp and bytes are taken before parsing, so changedOnDisk and modify compare later
    // states against this read.
    const QFileInfo info(m_path);
    m_stamp = info.lastModified();
    m_size = info.size();
    m_bytes = bytes;
    if (auto doc = IniDocument::parse(bytes))
        return *doc;

    // Not a file of this kind: keep it aside and start afresh, never overwrite it.
    const QString aside = m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // If the rename fails, the call throws and the unreadable file stays where it was.
    if (!QFile::rename(m_path, aside))
        fail(StoreError::Code::CannotRead,
            QStringLiteral("%1 is not a readable record file and could not be moved aside").arg(m_path));
    if (m_warn) {
        m_warn(QStringLiteral("%1 could not be read and was kept as %2. A new, empty file was started.")
                   .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(aside)));
    }
    // Tells current and modify that no file on disk matches the empty document, so they start a
    // new one.
    m_size = -1;
    return IniDocument();
}

bool RecordStore::changedOnDisk() const
{
    const QFileInfo info(m_path);
    // A missing file counts as changed, so current notices a deleted file.
    return !info.exists() || info.size() != m_size || info.lastModified() != m_stamp;
}

const IniDocument &RecordStore::current()
{
    // open sets m_path, which changedOnDisk and load need.
    open();
    if (!changedOnDisk())
        return m_doc;
    if (QFileInfo::exists(m_path))
        m_doc = load();
    else
        m_size = -1;
    // Missing, or set aside as unreadable: start an empty file.
    if (m_size < 0)
        modify([](IniDocument &) {});
    return m_doc;
}

void RecordStore::open(bool create)
{
    if (isOpen())
        return;
    const QString path = resolvePath();
    // With create false, a missing file throws RecordNotFound instead of being created.
    if (!QFileInfo::exists(path) && !create)
        fail(StoreError::Code::RecordNotFound, QStringLiteral("%1 does not exist").arg(path));
    m_path = path;
    m_size = -1;
    // An empty store is written at once, so the file exists on disk after open.
    if (!QFileInfo::exists(m_path))
        modify([](IniDocument &) {});
}

void RecordStore::setCount(IniDocument &doc) const
{
    // addSection keeps an Index section even with no records; the count is the number of index
    // keys, for example 3 names give _Entries=3.
    doc.addSection(indexSection);
    doc.setValue(defaultsSection, entriesKey, QString::number(doc.keys(indexSection).size()));
}

void RecordStore::modify(const std::function<void(IniDocument &)> &change)
{
    IniDocument doc;
    QByteArray bytes;
    // A read or validation error thrown under the lock leaves the file as it is.
    const LockedUpdate update = updateFileLocked(m_path, [&]() -> std::optional<QByteArray> {
        // A file deleted since the last read gives an empty document instead of the stale cache.
        if (!QFileInfo::exists(m_path)) {
            m_doc = IniDocument();
            m_size = -1;
        } else {
            // Under the lock the file itself is compared: its time stamp can be
            // too coarse to show another instance's write.
            const QByteArray current = readFile();
            // Parsed again when the cache matches no file or the bytes differ; parsed may set an
            // unreadable file aside and return an empty document.
            if (m_size < 0 || current != m_bytes)
                m_doc = parsed(current);
        }
        // change works on a copy, so a fail thrown inside it leaves m_doc as it was read.
        doc = m_doc;
        change(doc);
        setCount(doc);
        bytes = doc.serialize();
        return bytes;
    });
    switch (update.result) {
    case LockedUpdate::Result::Written:
    // Unchanged goes on like Written: the cache below is refreshed either way.
    case LockedUpdate::Result::Unchanged:
        break;
    case LockedUpdate::Result::NoFolder:
        fail(StoreError::Code::CannotWrite,
            QStringLiteral("Cannot create the folder %1").arg(QFileInfo(m_path).path()));
        break;
    case LockedUpdate::Result::Locked:
        fail(StoreError::Code::CannotWrite, QStringLiteral("%1 is locked by another program").arg(m_path));
        break;
    case LockedUpdate::Result::CannotLock:
        fail(StoreError::Code::CannotWrite,
            QStringLiteral("%1 cannot be changed: %2").arg(m_path, update.reason));
        break;
    case LockedUpdate::Result::WriteFailed:
        // After a failed write the file's state is unknown, so the next call reads it again.
        m_size = -1;
        fail(StoreError::Code::CannotWrite,
            QStringLiteral("%1 cannot be written: %2").arg(m_path, update.reason));
        break;
    }
    // Reached only on success; m_bytes is what modify compares the file with on its next call.
    m_doc = doc;
    m_bytes = bytes;
    const QFileInfo written(m_path);
    m_stamp = written.lastModified();
    m_size = written.size();
}

QStringList RecordStore::names()
{
    return current().keys(indexSection);
}

// Counted from the index keys, not read from _Entries.
int RecordStore::count()
{
    return int(names().size());
}

bool RecordStore::exists(const QString &name)
{
    return current().value(indexSection, oneLine(name)).has_value();
}

RecordStore::FieldValues RecordStore::fieldValues(const QList<std::pair<QString, QString>> &entries) const
{
    FieldValues values(m_fields.size());
    for (const auto &[key, value] : entries) {
        const auto exact = m_fieldIndex.constFind(key);
        // The exact spelling wins over a case-folded match; keys that name no field give -1 and
        // are dropped.
        const qsizetype at
            = exact != m_fieldIndex.constEnd() ? *exact : m_foldedFieldIndex.value(key.toCaseFolded(), -1);
        if (at >= 0 && !values[at])
            values[at] = value;
    }
    return values;
}

void RecordStore::read(const QString &name, StoreRecord &record)
{
    const IniDocument &doc = current();
    const QString key = oneLine(name);
    // keySpelling gives the name as the index spells it, and that spelling becomes the record's
    // key field.
    const std::optional<QString> listedName = doc.keySpelling(indexSection, key);
    if (!listedName)
        fail(StoreError::Code::RecordNotFound, QStringLiteral("No record %1").arg(name));
    // Fields missing from the record's section take their values from the Defaults section.
    record
        = recordFrom(*listedName, fieldValues(doc.entries(key)), fieldValues(doc.entries(defaultsSection)));
}

QList<StoreRecord> RecordStore::readAll()
{
    const IniDocument &doc = current();
    // Sections are looked up by case-folded name here, so each record is found without going back
    // to the document.
    const QHash<QString, QList<std::pair<QString, QString>>> sections = doc.allEntries();
    const FieldValues defaults = fieldValues(sections.value(defaultsSection.toCaseFolded()));
    QList<StoreRecord> records;
    // A listed name with no section of its own gets the defaults only.
    for (const QString &name : doc.keys(indexSection))
        records << recordFrom(name, fieldValues(sections.value(name.toCaseFolded())), defaults);
    return records;
}

StoreRecord RecordStore::recordFrom(
    const QString &listedName, const FieldValues &stored, const FieldValues &defaults) const
{
    StoreRecord record = emptyRecord();
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i == m_key) {
            record.setValue(i, listedName);
            continue;
        }
        // Example: no stored value with a default of "9600" gives "9600"; a stored "#" gives empty
        // even when a default exists.
        const QString text = stored[i].value_or(defaults[i].value_or(QString()));
        record.setValue(i, text != listed ? text : QString());
    }
    return record;
}

StoreRecord RecordStore::read(const QString &name)
{
    StoreRecord record = emptyRecord();
    read(name, record);
    return record;
}

QString RecordStore::checkedName(const StoreRecord &record) const
{
    const QString name = oneLine(record.value(m_key));
    // In the file, '=' splits a key from its value, a leading ';' starts a comment and a leading
    // '[' starts a section header.
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char(';'))
        || name.startsWith(QLatin1Char('[')))
        fail(StoreError::Code::InvalidName,
            QStringLiteral("\"%1\" cannot be used as a record name").arg(name));
    refuseReserved(name);
    return name;
}

// The file's own sections: a record of that name would be read as the index
// or as every record's defaults.
void RecordStore::refuseReserved(const QString &name) const
{
    for (const QString &reserved : {indexSection, defaultsSection})
        if (name.compare(reserved, Qt::CaseInsensitive) == 0)
            fail(StoreError::Code::InvalidName,
                QStringLiteral("\"%1\" is a name the file keeps for itself; choose another").arg(name));
}

void RecordStore::writeRecord(IniDocument &doc, const QString &name, const StoreRecord &record) const
{
    // The key field is not written as a key, because the section name already holds it.
    doc.addSection(name);
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i == m_key)
            continue;
        const QString &field = m_fields[i].name;
        const QString text = oneLine(record.value(i));
        if (!text.isEmpty())
            doc.setValue(name, field, text);
        else if (doc.value(name, field).value_or(QString()).startsWith(listed))
            doc.setValue(name, field, listed);
        else
            doc.removeKey(name, field);
    }
}

void RecordStore::add(const StoreRecord &record)
{
    // The name is checked before open, so a bad name throws without touching the file.
    const QString name = checkedName(record);
    open();
    modify([&](IniDocument &doc) {
        if (doc.value(indexSection, name))
            fail(StoreError::Code::RecordExists, QStringLiteral("Record %1 exists").arg(name));
        // Example: with 999 names listed, adding throws DatabaseFull.
        if (doc.keys(indexSection).size() >= maxRecords)
            fail(StoreError::Code::DatabaseFull, QStringLiteral("The file holds %1 records").arg(maxRecords));
        doc.setValue(indexSection, name, listed);
        writeRecord(doc, name, record);
    });
}

void RecordStore::update(const QString &oldName, const StoreRecord &record)
{
    const QString name = checkedName(record);
    const QString old = oneLine(oldName);
    open();
    modify([&](IniDocument &doc) {
        if (!doc.value(indexSection, old))
            fail(StoreError::Code::RecordNotFound, QStringLiteral("No record %1").arg(oldName));
        // A change of case only: the record is rewritten under its old section and old spelling.
        if (name.compare(old, Qt::CaseInsensitive) == 0) {
            writeRecord(doc, old, record);
            return;
        }
        // Checked before anything is removed, so a failed rename loses nothing.
        if (doc.value(indexSection, name))
            fail(StoreError::Code::RecordExists, QStringLiteral("Record %1 exists").arg(name));
        doc.removeKey(indexSection, old);
        // The whole old section goes, including keys that are not fields.
        doc.removeSection(old);
        doc.setValue(indexSection, name, listed);
        writeRecord(doc, name, record);
    });
}

void RecordStore::updateInPlace(const QList<StoreRecord> &records)
{
    // An empty list returns without opening or writing the file.
    if (records.isEmpty())
        return;
    QStringList names;
    // Every name is checked before anything is written; each record is written under its own key
    // value, so none is renamed.
    for (const StoreRecord &record : records)
        names << checkedName(record);
    open();
    modify([&](IniDocument &doc) {
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (!doc.value(indexSection, names[i]))
                fail(StoreError::Code::RecordNotFound, QStringLiteral("No record %1").arg(names[i]));
            writeRecord(doc, names[i], records[i]);
        }
    });
}

void RecordStore::remove(const QString &name)
{
    const QString key = oneLine(name);
    // Stops Index or Defaults being removed as a record section.
    refuseReserved(key);
    open();
    modify([&](IniDocument &doc) {
        if (!doc.value(indexSection, key))
            fail(StoreError::Code::RecordNotFound, QStringLiteral("No record %1").arg(name));
        doc.removeKey(indexSection, key);
        doc.removeSection(key);
    });
}
