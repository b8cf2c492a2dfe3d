#pragma once

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "script/TCustomScript.h"
#include "support/RecordingHelp.h"

#include <QTemporaryDir>

// What the script dialogs work with, in a scratch folder: the engine, the
// settings, and the prompt and help recorded.
struct ScriptDialogServices {
    QTemporaryDir dir;
    TLog log{dir.filePath(QStringLiteral("log.txt"))};
    SettingsStore settings{SettingsFolders::fromEnvironment(), log, [](const QString &) {}};
    TCustomScript script;
    RecordingPrompt prompt;
    RecordingHelp help;
};
