#pragma once

#include <QStringList>

class UserPrompt;

// The fifty macros: a caption list and a text list of 51 entries each
// (entry 0 unused; page p, button b is entry p * 10 + b + 1), kept one
// entry a line in "MacCaps.dat" and "MacCmds.dat" in the program's folder.
class MacroBank {
public:
    static constexpr int entryCount = 51;
    static constexpr int pages = 5;
    static constexpr int buttonsPerPage = 10;

    MacroBank();

    static int entry(int page, int button) { return page * buttonsPerPage + button + 1; }

    // Both files, found without regard to case. A missing file gives blank
    // entries; a file of another length is used as far as it goes, padded
    // with blank entries, with a warning naming what was wrong.
    void load(const QString &folder, UserPrompt &prompt);
    // Both files replaced as a whole; empty on success, else the reasons.
    QString save(const QString &folder) const;

    const QStringList &captions() const { return captions_; }
    const QStringList &texts() const { return texts_; }
    QString caption(int entry) const { return captions_.value(entry); }
    QString text(int entry) const { return texts_.value(entry); }
    // An entry holds one line: line breaks become blanks.
    void setCaption(int entry, const QString &caption);
    void setText(int entry, const QString &text);

private:
    QStringList captions_;
    QStringList texts_;
};
