#pragma once

class QAction;

// The main window's entries the script controller answers.
struct ScriptActions {
    QAction *run = nullptr;
    QAction *newEdit = nullptr;
    QAction *stop = nullptr;
    QAction *record = nullptr;
    QAction *haltRecord = nullptr;
    // The capture's "Append" option: a script's capture appends when checked.
    QAction *captureAppend = nullptr;
};
