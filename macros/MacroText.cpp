#include "macros/MacroText.h"

#include "base/HexDigit.h"
#include "comms/CaretNotation.h"

namespace MacroText {

namespace {

constexpr QStringView hexTag = u"<H>";
constexpr char16_t caretAtEnd = 192;

// Upper-case hexadecimal digits only; anything else counts as 0.
int upperHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'f')
        return 0;
    return u < 0x80 ? qMax(0, hexDigitValue(char(u))) : 0;
}

QString expandHex(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(hexTag); at >= 0 && at + 5 <= text.size();
         at = text.indexOf(hexTag, from)) {
        out += text.mid(from, at - from);
        out += QChar(char16_t(upperHexDigit(text[at + 3]) * 16 + upperHexDigit(text[at + 4])));
        from = at + 5;
    }
    out += text.mid(from);
    return out;
}

} // namespace

QString expand(QStringView text)
{
    const QString hexDone = expandHex(text);
    qsizetype trailingCarets = 0;
    while (trailingCarets < hexDone.size() && hexDone[hexDone.size() - 1 - trailingCarets] == u'^')
        ++trailingCarets;
    // Carets pair off from the left, so an odd run at the end leaves the last one alone.
    if (trailingCarets % 2 == 0)
        return CaretNotation::decodeEveryCaret(hexDone);
    return CaretNotation::decodeEveryCaret(QStringView(hexDone).chopped(1)) + QChar(caretAtEnd);
}

} // namespace MacroText
