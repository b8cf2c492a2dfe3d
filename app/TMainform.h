#pragma once

#include "base/MainView.h"
#include "script/ui/ScriptActions.h"
#include "sessions/ui/SessionActions.h"
#include "terminal/TerminalGeometry.h"
#include "terminal/ui/TerminalActions.h"
#include "terminal/ui/TerminalWindow.h"
#include "transfer/ui/TransferActions.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class Terminal;
class TerminalSession;

// The entries the application answers itself.
struct WindowActions {
    QAction *applicationLogging = nullptr;
    QAction *protocolLogging = nullptr;
    QAction *comportLogging = nullptr;
    QAction *showComStat = nullptr;
    QAction *showHints = nullptr;
    QAction *status = nullptr;
    QAction *about = nullptr;
    QAction *companyWebSite = nullptr;
    QAction *help = nullptr;
    QAction *sounds = nullptr;
    QAction *adminPassword = nullptr;
    QAction *ftp = nullptr;
    QToolButton *exitButton = nullptr;
};

// Every entry of the window a controller answers, by feature.
struct MainActions {
    WindowActions window;
    SessionActions sessions;
    KeyboardActions keyboard;
    TermOptionsActions termOptions;
    TransferActions transfers;
    ScriptActions scripts;
};

// The main window: tool bar, terminal and status bar. A view only: it builds
// the layout and the menus, shows what it is told and turns a click into a
// call on a controller. Entries whose controllers do not exist yet are
// present and disabled. Its terminal shows the session it is given.
class TMainform : public QMainWindow, public MainView, public TerminalWindow {
    Q_OBJECT
public:
    explicit TMainform(TerminalSession &session, QWidget *parent = nullptr);

    Terminal *terminal() const override { return terminal_; }
    QWidget &widget() override { return *this; }
    // The entries, menus and buttons the controllers connect to.
    const MainActions &actions() const { return actions_; }
    QList<QFrame *> lights() const { return lights_; }

    // Notices are written in colour 11 on the background, then these colours are restored.
    void DisplayTerm(const QString &text) override;
    // The terminal's default colours.
    void setTerminalColours(int foreground, int background) override;
    // The bars around the terminal, for sizing the window to it.
    WindowBars windowBars() const override;
    void setLinePanel(const QString &text) override;
    void setStatusPanel(const QString &text) override;
    void setCaption(const QString &text) override { setWindowTitle(text); }
    void setTerminalActive(bool active) override;
    void setBPlusDetection(bool on) override;
    void focusTerminal() override;
    // The five lights: carrier, clear to send, data set ready, receive, transmit.
    void showLights(bool dcd, bool cts, bool dsr, bool rxd, bool txd);
    QString linePanel() const;
    QString statusPanel() const;
    void setClock(const QString &text);

    // Enables or disables what a dial, a modem hang-up or a transfer locks.
    void DisableBtns(bool enable) override;
    void setToolBarEnabled(bool enabled) override;
    void clearTerminal() override;
    void restoreWindow() override;
    // Tool tips of the tool bar, the status-bar buttons and the lights.
    void ShowBHint(bool show);
    // Tool-bar captions without accelerators while doorway mode is on, so
    // Alt combinations reach the other side.
    void Setcaptions(bool doorway) override;
    // Shows or hides the status bar; the window grows or shrinks by its
    // height so the terminal keeps its size.
    void showStatusBar(bool show);

    // Ends the close query: true lets the window close.
    void setCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }

signals:
    // The close was allowed; the window is about to go.
    void closed();
    void exitClicked();
    // Local files dropped on the window, in the order given.
    void filesDropped(const QStringList &paths);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Item;
    QMenu *buildMenu(const QString &name, const QList<Item> &items, QWidget *parent);
    void buildToolBar();
    void buildStatusBar();
    void collectActions();
    QAction *entry(const QString &name) const { return entries_.value(name); }
    QMenu *menu(const QString &name) const { return menus_.value(name); }
    QToolButton *button(const QString &name) const { return buttons_.value(name); }
    void setLight(QFrame *light, bool lit);

    Terminal *terminal_ = nullptr;
    MainActions actions_;
    QToolBar *toolBar_ = nullptr;
    QHash<QString, QAction *> entries_;
    QHash<QString, QMenu *> menus_;
    QHash<QString, QToolButton *> buttons_;
    QList<QToolButton *> toolButtons_;
    QList<QFrame *> lights_;
    QList<QToolButton *> statusButtons_;
    QLabel *linePanel_ = nullptr;
    QLabel *statusPanel_ = nullptr;
    QLabel *clock_ = nullptr;
    std::function<bool()> closeQuery_;
    int foreground_ = 15;
    int background_ = 0;
};
