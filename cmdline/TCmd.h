#pragma once

#include "cmdline/CommandTable.h"

#include <QStringList>

#include <memory>
#include <vector>

class TCmdlist;

// One parsed slash command: its word as typed, its words, and after it has
// run, the text lines it yields (each non-empty one is sent to the line).
class TCmd {
public:
    TCmd(TCmdlist &owner, CmdCode code, QString name, QStringList params = {});
    TCmd(const TCmd &) = delete;
    TCmd &operator=(const TCmd &) = delete;
    ~TCmd();

    CmdCode code() const { return code_; }
    const QString &name() const { return name_; }
    const QStringList &params() const { return params_; }
    const QStringList &outputs() const { return outputs_; }

    // Checks the word count (the parameter message on failure) and runs the
    // commands named among the words at once, each word replaced by the
    // text its command yields. False when the count is short.
    bool prepare();
    // Performs the command; 1 when it has started a wait, else 0.
    int Execute();

private:
    // Word n counting from 1; a word that is not there reads as empty.
    QString param(int n) const;
    void runNested();

    TCmdlist &owner_;
    CmdCode code_;
    QString name_;
    QStringList params_;
    QStringList outputs_;
    std::vector<std::unique_ptr<TCmd>> nested_;
};
