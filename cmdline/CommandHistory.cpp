/*
 * Keeps entered lines newest first; position_ is the index of the entry shown, with Up moving
 * toward older entries and stopping at the oldest, and Down moving toward newer ones and back to
 * -1.
 */
#include "cmdline/CommandHistory.h"

void CommandHistory::enter(const QString &text)
{
    if (text.isEmpty())
        return;
    entries_.prepend(text);
    position_ = -1;
}

std::optional<QString> CommandHistory::up()
{
    if (entries_.isEmpty())
        return std::nullopt;
    position_ = qMin<int>(position_ + 1, int(entries_.size()) - 1);
    return entries_[position_];
}

QString CommandHistory::down()
{
    // With no entries position_ stays -1, so entries_ is never indexed.
    position_ = qMax(position_ - 1, -1);
    return position_ < 0 ? QString() : entries_[position_];
}
