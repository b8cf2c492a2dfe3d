#pragma once

#include <QStringList>

#include <optional>

// The lines entered on the command line, newest first, browsed with Up and
// Down. No limit on the length; duplicates are kept.
class CommandHistory {
public:
    // Enter: a non-empty text goes to the front and browsing starts afresh.
    void enter(const QString &text);
    // The text the edit shows after Up, or none when it stays as it is.
    std::optional<QString> up();
    // After Down; empty once browsing is back past the newest entry.
    QString down();

    const QStringList &entries() const { return entries_; }
    // -1 when not browsing.
    int position() const { return position_; }

private:
    QStringList entries_;
    int position_ = -1;
};
