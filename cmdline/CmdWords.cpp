/*
 * Splits argument text into words at blanks, taking a word in double quotes whole; blanks and
 * control characters after each word are dropped, and any text left when no blank remains becomes
 * the last word.
 */
#include "cmdline/CmdWords.h"

namespace {

constexpr QChar blank = u' ';
constexpr QChar quote = u'"';

// Blanks and control characters at the front.
void stripLeading(QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n].unicode() <= u' ')
        ++n;
    text.remove(0, n);
}

} // namespace

QStringList splitCmdWords(QString text)
{
    // Text with no blank is a single word with its quotes removed; an unclosed quote keeps
    // everything after it.
    if (!text.contains(blank)) {
        if (!text.startsWith(quote))
            return {text};
        const qsizetype close = text.indexOf(quote, 1);
        return {close < 0 ? text.mid(1) : text.mid(1, close - 1)};
    }
    QStringList words;
    while (text.contains(blank)) {
        QString word;
        if (text.startsWith(quote)) {
            const qsizetype close = text.indexOf(quote, 1);
            if (close < 0) {
                word = text.mid(1);
                text.clear();
            } else {
                word = text.mid(1, close - 1);
                // Both quotes and the one character after the closing quote.
                text.remove(0, close + 2);
            }
        } else {
            const qsizetype at = text.indexOf(blank);
            word = text.left(at);
            text.remove(0, at + 1);
        }
        stripLeading(text);
        words << word;
    }
    // For "a b" the loop takes "a", leaves "b" with no blank, and this adds it.
    if (!text.isEmpty())
        words << text;
    return words;
}
