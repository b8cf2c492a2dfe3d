#pragma once

#include <QString>
#include <QStringList>

// The shipped files a program folder is seeded with: the key map, the four
// event sounds and the session icons. Each goes in only where it is missing,
// so what the user changed or deleted stays as it is.
namespace FirstStart {

struct Result {
    // Without its key map the program cannot start.
    bool keyMapInstalled = true;
    // One line for each file that could not be written.
    QStringList errors;
};

Result seed(const QString &programDir);

} // namespace FirstStart
