/*
 * Parses the settings text into lines, each keeping its raw bytes, so serialize() writes untouched
 * lines back byte for byte. Value lines also carry an unescaped name, a type tag and the
 * still-escaped payload. Lookups match names without case and decode the payload only when asked,
 * so a bad payload shows up as a missing typed value rather than as a parse error. set() rebuilds
 * only the raw text of the matched line, or appends a new line, and leaves every other line as it
 * was.
 */
#include "base/settings/SettingsDocument.h"

#include "base/HexDigit.h"

namespace {

const QByteArray strType = QByteArrayLiteral("str");
const QByteArray intType = QByteArrayLiteral("int");
const QByteArray binType = QByteArrayLiteral("bin");

// Two digits make one byte, and any odd length or non-hex digit gives nothing rather than a
// partial result. For example, "4a" gives 4*16+10 = 74, while "4g" gives nothing.
std::optional<QByteArray> fromHex(QByteArrayView hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int high = hexDigitValue(hex[i]);
        const int low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}

} // namespace

// Works on UTF-8 bytes, so characters above ASCII pass through unchanged. Control bytes become
// \xHH, for example byte 1 becomes "\x01" after right-justifying "1". In names, every '=' is also
// escaped, because parse() splits at the first '='. A leading '#' is escaped too, because parse()
// keeps lines starting with '#' as comments.
QByteArray SettingsDocument::escape(const QString &text, bool isName)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f || (isName && (c == '=' || (i == 0 && (c == '#' || c == ' ')))))
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// A trailing lone backslash, an unknown escape letter or a \x without two hex digits makes the
// whole text invalid, never partly decoded.
std::optional<QString> SettingsDocument::unescape(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Here i is at 'x' and the digits sit at i+1 and i+2, so i+2 must still be inside the
            // text.
            if (i + 2 >= text.size())
                return std::nullopt;
            const auto byte = fromHex(text.sliced(i + 1, 2));
            if (!byte)
                return std::nullopt;
            out += *byte;
            // Skips both digits; the loop's ++i then moves past the second one.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return QString::fromUtf8(out);
}

SettingsDocument SettingsDocument::parse(const QByteArray &bytes)
{
    SettingsDocument doc;
    QList<QByteArray> lines = bytes.split('\n');
    // A final newline leaves an empty last piece. Dropping it stops serialize(), which appends
    // '\n' after every line, from adding one blank line per round trip.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &raw : lines) {
        // CRLF input is accepted, but the '\r' is removed from raw as well, so the line is written
        // back with '\n' only.
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line{raw, std::nullopt, {}, {}};
        const qsizetype eq = raw.indexOf('=');
        const qsizetype colon = eq < 0 ? -1 : raw.indexOf(':', eq + 1);
        // For example, "Rows=int:25" gives name Rows, type int and payload 25. A line without a
        // ':' after its first '=' is kept as plain text.
        if (eq > 0 && colon > eq && !raw.startsWith('#')) {
            line.name = unescape(QByteArrayView(raw).first(eq));
            line.type = raw.mid(eq + 1, colon - eq - 1);
            line.payload = raw.mid(colon + 1);
            // A name that fails to unescape or unescapes to empty leaves the line unnamed, so
            // lookups never match it and it is written back as is.
            if (line.name && line.name->isEmpty())
                line.name.reset();
        }
        doc.m_lines.append(std::move(line));
    }
    return doc;
}

QByteArray SettingsDocument::serialize() const
{
    QByteArray out;
    for (const Line &line : m_lines) {
        out += line.raw;
        out += '\n';
    }
    return out;
}

qsizetype SettingsDocument::indexOf(const QString &name) const
{
    // The first matching line wins, so any later duplicate of the name is never read or changed.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].name && m_lines[i].name->compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const SettingsDocument::Line *SettingsDocument::find(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? nullptr : &m_lines[i];
}

std::optional<SettingsDocument::Type> SettingsDocument::typeOf(const QString &name) const
{
    const Line *line = find(name);
    if (!line)
        return std::nullopt;
    // A type counts only when its payload also decodes. For example, "int:abc", or an int outside
    // 32 bits that toInt rejects, reports Unknown rather than Integer.
    if (line->type == strType && unescape(line->payload))
        return Type::String;
    bool ok = false;
    if (line->type == intType && (line->payload.toInt(&ok), ok))
        return Type::Integer;
    if (line->type == binType && fromHex(line->payload))
        return Type::Binary;
    return Type::Unknown;
}

std::optional<QString> SettingsDocument::string(const QString &name) const
{
    const Line *line = find(name);
    if (!line || line->type != strType)
        return std::nullopt;
    return unescape(line->payload);
}

std::optional<qint32> SettingsDocument::integer(const QString &name) const
{
    const Line *line = find(name);
    if (!line || line->type != intType)
        return std::nullopt;
    bool ok = false;
    const qint32 value = line->payload.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> SettingsDocument::binary(const QString &name) const
{
    const Line *line = find(name);
    if (!line || line->type != binType)
        return std::nullopt;
    return fromHex(line->payload);
}

void SettingsDocument::set(const QString &name, QByteArray type, QByteArray payload)
{
    qsizetype i = indexOf(name);
    if (i < 0) {
        // A new name is appended at the end with the caller's spelling. An existing line keeps the
        // spelling it already has, because raw is rebuilt from the stored name.
        m_lines.append(Line{{}, name, {}, {}});
        i = m_lines.size() - 1;
    }
    Line *line = &m_lines[i];
    line->type = std::move(type);
    line->payload = std::move(payload);
    line->raw = escape(*line->name, true) + '=' + line->type + ':' + line->payload;
}

void SettingsDocument::setString(const QString &name, const QString &value)
{
    set(name, strType, escape(value, false));
}

void SettingsDocument::setInteger(const QString &name, qint32 value)
{
    set(name, intType, QByteArray::number(value));
}

void SettingsDocument::setBinary(const QString &name, const QByteArray &value)
{
    set(name, binType, value.toHex());
}
