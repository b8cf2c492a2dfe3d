#pragma once

#include <QString>

// What the command line asks of the rest of the program: the terminal, the
// line and the session. The application implements it; tests record it.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // A notice in the terminal only, in the highlight colour, then LF CR.
    virtual void DisplayTerm(const QString &text) = 0;
    virtual bool lineOpen() const = 0;
    // Sends text followed by the line end that Enter sends.
    virtual void sendLine(const QString &text) = 0;

    // Loads the phonebook entry of that name and dials it; an unknown name does nothing.
    virtual void dial(const QString &entryName) = 0;
    // As the menu's hang-up.
    virtual void hangUp() = 0;
    // Closes the main window after the running handler has returned.
    virtual void requestClose() = 0;
    virtual void showHelpContents() = 0;
    virtual void printWindow() = 0;
    virtual void printBuffer() = 0;
    // Writes the visible screen's rows to the file, replacing it.
    virtual void captureScreen(const QString &fileName) = 0;
    virtual void clearTerminal() = 0;
    virtual void editAliases() = 0;
};
