/*
 * Drives the Transfer menu's protocol options dialog through a main window, with a controller
 * wired to a protocol engine, a settings store, the session state and an admin lock. Each test
 * queues a step with whenModal and then triggers the menu action. The step finds the modal dialog
 * once its loop runs, acts on it, and closes it if it stays open. init rebuilds the log, store,
 * window, lock and controller and clears the recording fakes, so each test starts from a deleted
 * settings file and freshly loaded options. The checks compare the entry, the engine, the stored
 * settings and the controller's switches.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "app/TMainform.h"
#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "comms/line/Comport.h"
#include "comms/terminal/TerminalSession.h"
#include "comms/transfer/ProtocolEngine.h"
#include "extras/AdminLock.h"
#include "sessions/SessionState.h"
#include "support/RecordingHelp.h"
#include "support/ScriptedAdminDialogs.h"
#include "transfer/ui/ProtocolOptionsController.h"
#include "transfer/ui/TProtOptions.h"

namespace {

// Runs `step` on the options dialog once it is up; a dialog the step leaves
// open is closed, so a failed step cannot hang the test.
void whenModal(int *opened, std::function<void(TProtOptions *)> step)
{
    // A zero-delay timer runs only when the event loop turns, which here is inside the dialog's
    // modal loop once the menu action has opened it.
    QTimer::singleShot(0, [opened, step = std::move(step)] {
        // QPointer goes null if the dialog is deleted while the step or the wait runs, so the
        // later visibility check never touches a freed widget.
        QPointer<TProtOptions> dialog = qobject_cast<TProtOptions *>(QApplication::activeModalWidget());
        // No modal options dialog, for example after a refused admin check: nothing is counted,
        // which is what a test expecting opened == 0 relies on.
        if (!dialog)
            return;
        ++*opened;
        dialog->activateWindow();
        // Key clicks go to the active window, so the step runs only once the dialog has focus; if
        // it never becomes active the step is skipped and the dialog is closed below.
        if (QTest::qWaitForWindowActive(dialog))
            step(dialog);
        // Waits up to 1000 ms for the step's OK or Cancel to hide or delete the dialog; otherwise
        // closes it so the modal loop, and with it the test, can return.
        if (!QTest::qWaitFor([&dialog] { return !dialog || !dialog->isVisible(); }, 1000))
            dialog->close();
    });
}

template <typename T> T *control(QWidget *dialog, const char *name)
{
    // findChild searches all descendants by objectName and gives null when none has that name and
    // type.
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

void retype(QWidget *dialog, const char *name, const QString &text)
{
    QLineEdit *edit = control<QLineEdit>(dialog, name);
    // Clearing by select-all and Delete, then typing key by key, puts the new text through the
    // edit's own limits as a user's typing would be; "123456" into edCharDelay ends up as "12345".
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Changes one control of each kind.
void changeSome(QWidget *dialog)
{
    retype(dialog, "edBlockLength", QStringLiteral("1024"));
    retype(dialog, "edCharDelay", QStringLiteral("123456"));
    // Check boxes and combo boxes are set directly, not clicked; only their state at OK matters.
    control<QCheckBox>(dialog, "chkHonor")->setChecked(true);
    control<QCheckBox>(dialog, "chkAutoZmodem")->setChecked(false);
    control<QComboBox>(dialog, "cbNameCollision")->setCurrentIndex(1);
    control<QComboBox>(dialog, "cbLfTranslation")->setCurrentIndex(2);
}

} // namespace

// The options dialog from the Transfer menu: filled from the engine, OK
// copies the choices into the entry, the engine and the settings, Cancel and
// a refused password change nothing.
class ProtocolOptionsDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TLog> log;
    // Recording fakes: prompt keeps the messages shown, help the help contexts asked for, and
    // admin supplies scripted password dialog answers.
    RecordingPrompt prompt;
    RecordingHelp help;
    ScriptedAdminDialogs admin;
    std::unique_ptr<SettingsStore> store;
    Comport port;
    // Members are built in declaration order, so port exists before session takes it.
    TerminalSession session{port};
    std::unique_ptr<TMainform> window;
    ProtocolEngine engine;
    SessionState state;
    std::unique_ptr<AdminLock> lock;
    std::unique_ptr<ProtocolOptionsController> controller;
    // Read through the controller's hints callback on each use, so a test may change it after
    // init.
    bool showHints = true;
    int opened = 0;

    // Raw bytes of the current settings file, or empty when it does not exist, so a test can
    // compare before and after byte for byte.
    QByteArray storedSettings() const
    {
        QFile file(store->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void chooseOptions(std::function<void(TProtOptions *)> step)
    {
        // The step is queued first because trigger does not return while the modal dialog is open;
        // queued afterwards it would miss the dialog.
        whenModal(&opened, std::move(step));
        window->actions().transfers.options->trigger();
        // A step left over when no dialog opened finds none now.
        QCoreApplication::processEvents();
    }
    // Checks every entry field by index, then the settings file bytes, then the engine values and
    // the switch that changeSome would alter.
    void expectNothingChanged(const PhonebookEntry &entry, const QByteArray &settings)
    {
        for (int field = 0; field < PhonebookEntry::fieldCount; ++field)
            QCOMPARE(state.currentEntry().get(PhoneField(field)), entry.get(PhoneField(field)));
        QCOMPARE(storedSettings(), settings);
        // 80 and 0 are the values init leaves, the same 80 the dialog shows in edBlockLength
        // before any edit.
        QCOMPARE(engine.options().kermitMaxLen, 80);
        QCOMPARE(engine.options().asciiCharDelayMs, 0);
        QVERIFY(!engine.options().honorDirectory);
        QVERIFY(controller->switches().autoZmodem);
    }

private slots:
    void init()
    {
        log = std::make_unique<TLog>(QDir::temp().filePath(QStringLiteral("protocol-options-log.txt")));
        store = std::make_unique<SettingsStore>(
            SettingsFolders::fromEnvironment(), *log, [this](const QString &text) { prompt.warning(text); });
        // The user file, then the machine file, is deleted so no earlier run's values leak in; the
        // root ends at User, where the test reads and writes.
        QFile::remove(store->filePath());
        store->setRoot(SettingsStore::Root::Machine);
        QFile::remove(store->filePath());
        store->setRoot(SettingsStore::Root::User);
        // The window must exist before the controller, which is given the window's options action.
        window = std::make_unique<TMainform>(session);
        engine.setOptions(ProtocolOptions());
        state.setCurrentEntry(PhonebookEntry::newEntry(), QStringLiteral("BBS"));
        lock = std::make_unique<AdminLock>(*store, prompt, admin, *log);
        // The admin check and the hint flag go in as callbacks, so a later password or showHints
        // change takes effect without rebuilding the controller.
        controller = std::make_unique<ProtocolOptionsController>(ProtocolOptionsController::Parts{engine,
            *store, state, help, window.get(), window->actions().transfers.options,
            [this] { return lock->AdminCheck(); }, [this] { return showHints; }});
        controller->LoadProtocolOptions();
        // Whatever setup recorded is cleared, so each test sees only its own prompts and help
        // requests.
        prompt.clear();
        help.shown.clear();
        opened = 0;
        showHints = true;
    }
    void cleanup()
    {
        // The controller holds the window's action, so it is destroyed before the window.
        controller.reset();
        window.reset();
    }

    // Filled from the engine; Alt+O stores the edits in the entry (cut to
    // their fields) and hands them to the engine and the settings.
    void okCopiesBack()
    {
        QVERIFY(window->actions().transfers.options->isEnabled());
        chooseOptions([](TProtOptions *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("File transfer protocol options"));
            QCOMPARE(control<QLineEdit>(dialog, "edBlockLength")->text(), QStringLiteral("80"));
            QCOMPARE(control<QLineEdit>(dialog, "edEofTimeout")->text(), QStringLiteral("364"));
            QCOMPARE(
                control<QComboBox>(dialog, "cbFileManagement")->currentText(), QStringLiteral("overwrite"));
            QCOMPARE(
                control<QComboBox>(dialog, "cbNameCollision")->currentText(), QStringLiteral("overwrite "));
            QVERIFY(control<QCheckBox>(dialog, "chkAutoZmodem")->isChecked());
            QCOMPARE(control<QLineEdit>(dialog, "edWindows")->maxLength(), 2);
            QVERIFY(control<QComboBox>(dialog, "cbLfTranslation")
                        ->toolTip()
                        .startsWith(QLatin1String("How Tarnex handles a line")));
            changeSome(dialog);
            QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        });
        QCOMPARE(opened, 1);
        const PhonebookEntry &entry = state.currentEntry();
        QCOMPARE(state.currentSessionName(), QStringLiteral("BBS"));
        QCOMPARE(entry.get(PhoneField::KBlock), QStringLiteral("1024"));
        // 12345, not 123456: the edit kept only five of the six typed digits.
        QCOMPARE(entry.get(PhoneField::CharDelay), QStringLiteral("12345"));
        QCOMPARE(entry.get(PhoneField::Hincom), QStringLiteral("1"));
        QCOMPARE(entry.get(PhoneField::NameC), QStringLiteral("1"));
        QCOMPARE(entry.get(PhoneField::LFTrans), QStringLiteral("2"));
        QCOMPARE(engine.options().kermitMaxLen, 1024);
        QCOMPARE(engine.options().asciiCharDelayMs, 12345);
        // Reject follows from cbNameCollision's index 1 chosen in changeSome.
        QCOMPARE(engine.options().writeFailAction, WriteFailAction::Reject);
        QVERIFY(engine.options().honorDirectory);
        QCOMPARE(store->read(Setting::KermitMaxLen), 1024);
        QCOMPARE(store->read(Setting::AsciiLFTranslation), 2);
        QVERIFY(!controller->switches().autoZmodem);
        // The switches are written at exit.
        QVERIFY(store->read(Setting::AutoZmodem));
        // Only this call moves the switch from the controller into the store.
        controller->saveSwitches();
        QVERIFY(!store->read(Setting::AutoZmodem));
    }

    // Alt+C after editing, and Alt+H (help, the dialog stays) before it.
    void cancelChangesNothing()
    {
        // With hints off the dialog must leave the LF translation combo without a tooltip, unlike
        // okCopiesBack.
        showHints = false;
        const PhonebookEntry entry = state.currentEntry();
        const QByteArray settings = storedSettings();
        chooseOptions([this](TProtOptions *dialog) {
            QVERIFY(control<QComboBox>(dialog, "cbLfTranslation")->toolTip().isEmpty());
            changeSome(dialog);
            QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
            // QTRY_COMPARE polls, so a help request that arrives through the event loop is still
            // seen.
            QTRY_COMPARE(help.shown, QList<int>{16});
            QVERIFY(dialog->isVisible());
            QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
        });
        QCOMPARE(opened, 1);
        expectNothingChanged(entry, settings);
    }

    // With a password set, a wrong answer keeps the dialog shut; the right
    // one opens it.
    void adminCheckGuardsTheDialog()
    {
        // Scripted answers to the set-password dialog make "secret" the password, which isLocked
        // then confirms.
        admin.presses = {{QString(), QStringLiteral("secret"), QStringLiteral("secret")}};
        lock->AdminPassword1Click();
        QVERIFY(lock->isLocked());
        const PhonebookEntry entry = state.currentEntry();
        const QByteArray settings = storedSettings();

        // A wrong answer: the controller shows the refusal and never opens the dialog, so the
        // queued step finds nothing and changeSome never runs.
        admin.typed = {QStringLiteral("guess")};
        chooseOptions([](TProtOptions *dialog) { changeSome(dialog); });
        QCOMPARE(opened, 0);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("You are not authorized to use this function.")});
        expectNothingChanged(entry, settings);

        admin.typed = {QStringLiteral("secret")};
        // The step only rejects; opened reaching 1 is what shows the right password got through.
        chooseOptions([](TProtOptions *dialog) { dialog->reject(); });
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(ProtocolOptionsDialogTest)
#include "protocol_options.moc"
