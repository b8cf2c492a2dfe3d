#pragma once

#include <QStringList>

// The words of a command's argument text. Words are separated by blanks; a
// word may be written in double quotes to hold blanks. An empty text gives
// one empty word.
QStringList splitCmdWords(QString text);
