/*
 * Maps slash-command words to CmdCode by row index, so the rows must stay in the enum's order;
 * each row also gives how many following words its command takes.
 */
#include "cmdline/CommandTable.h"

#include <array>

namespace CommandTable {

namespace {

struct Row {
    const char16_t *word;
    int words;
};

// In code order.
constexpr std::array<Row, 22> rows{{
    {u"/DATE", 0},
    {u"/TIME", 0},
    {u"/END", 0},
    {u"/HANG", 0},
    {u"/SAY", allWords},
    {u"/QUIT", 0},
    {u"/DIAL", 1},
    {u"/HELP", 0},
    {u"/PRINT", 1},
    {u"/WAIT", 1},
    {u"/WAITFOR", 2},
    {u"/ADDTRIGGER", 4},
    {u"/CASE", 2},
    {u"/CASEEND", 0},
    {u"/REMOVETRIGGER", 1},
    {u"/ENABLETRIGGER", 1},
    {u"/DISABLETRIGGER", 1},
    {u"/REMOVEALL", 0},
    {u"/ALIAS", 0},
    {u"/CAPTURESCREEN", 1},
    {u"/CLEAR", 0},
    {u"/DISP", 0},
}};

} // namespace

std::optional<CmdCode> lookup(QStringView word)
{
    if (!word.startsWith(u'/'))
        return std::nullopt;
    for (std::size_t code = 0; code < rows.size(); ++code) {
        // The compare ignores case, so "/date" finds Date; the first matching row wins.
        if (word.compare(QStringView(rows[code].word), Qt::CaseInsensitive) == 0)
            return static_cast<CmdCode>(code);
    }
    return std::nullopt;
}

int wordsOf(CmdCode code)
{
    // There is no range check; code must be one of the enum's values.
    return rows[static_cast<std::size_t>(code)].words;
}

} // namespace CommandTable
