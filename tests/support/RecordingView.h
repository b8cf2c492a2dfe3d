/*
 * Implements MainView by storing what the controllers ask it to show. Panels, caption and flags
 * keep only the latest value, notices keeps every text in order, and focus, clear and restore
 * requests are counted so tests can check how often they happened.
 */
#pragma once

#include "base/MainView.h"

#include <QStringList>

// The main window as the controllers see it, recording what they show.
class RecordingView : public MainView {
public:
    QStringList notices;
    QString linePanel;
    QString statusPanel;
    QString caption;
    bool terminalActive = false;
    bool bPlusDetection = false;
    int focused = 0;
    // Holds every DisableBtns argument in call order, not only the last one, so a test can check a
    // disable that was followed by an enable.
    QList<bool> buttonStates;
    bool toolBarEnabled = true;
    int cleared = 0;
    int restored = 0;

    void DisplayTerm(const QString &text) override { notices << text; }
    void setLinePanel(const QString &text) override { linePanel = text; }
    void setStatusPanel(const QString &text) override { statusPanel = text; }
    void setCaption(const QString &text) override { caption = text; }
    void setTerminalActive(bool active) override { terminalActive = active; }
    void setBPlusDetection(bool on) override { bPlusDetection = on; }
    void focusTerminal() override { ++focused; }
    void DisableBtns(bool enable) override { buttonStates << enable; }
    void setToolBarEnabled(bool enabled) override { toolBarEnabled = enabled; }
    void clearTerminal() override { ++cleared; }
    void restoreWindow() override { ++restored; }
};
