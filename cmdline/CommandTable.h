#pragma once

#include <QString>

#include <optional>

// The slash commands; the value is the command's code.
enum class CmdCode {
    Date,
    Time,
    End,
    Hang,
    Say,
    Quit,
    Dial,
    Help,
    Print,
    Wait,
    WaitFor,
    AddTrigger,
    Case,
    CaseEnd,
    RemoveTrigger,
    EnableTrigger,
    DisableTrigger,
    RemoveAll,
    Alias,
    CaptureScreen,
    Clear,
    Disp,
};

namespace CommandTable {

// Words a command takes; allWords stands for every word that follows.
inline constexpr int allWords = 255;

// The code of a command word (with its slash, any case), or none.
std::optional<CmdCode> lookup(QStringView word);
int wordsOf(CmdCode code);

} // namespace CommandTable
