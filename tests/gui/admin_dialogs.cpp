/*
 * Checks the admin password dialogs with QtTest: the access dialog alone, the set-password dialog
 * with a callback standing in for the lock, and an AdminLock driven through QtAdminDialogs. Both
 * standalone dialogs are shown non-modally and driven directly, while the lock's calls open modal
 * dialogs, so each answer is queued with whenModal before the call that opens it. The queued step
 * runs once the dialog is up, and the opening call returns after the step has accepted, refused or
 * closed it.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "extras/AdminLock.h"
#include "extras/ui/AdminAccessDialog.h"
#include "extras/ui/QtAdminDialogs.h"
#include "extras/ui/SetAdminPasswordDialog.h"

namespace {

// Looks a line edit up by its object name, the name each dialog gives its password fields.
QLineEdit *field(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
}

void typeInto(QLineEdit *edit, const QString &text)
{
    // Clearing first makes the typed text replace what is there, such as the set-password dialog's
    // 15-asterisk old password, instead of being appended to it.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Runs `step` on the modal dialog once it is shown.
void whenModal(std::function<void(QWidget *)> step)
{
    // A zero-delay timer fires the next time events are processed, which is inside the modal
    // dialog's loop once the caller has opened it. A failing QVERIFY here only returns from the
    // lambda, so the step is skipped when no modal dialog is up.
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        step(dialog);
    });
}

} // namespace

class AdminDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void accessDialog()
    {
        AdminAccessDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Admin Access"));
        // findChild with no name takes the first label, so this relies on the dialog's prompt
        // label being found first.
        QVERIFY(dialog.findChild<QLabel *>()->text() == QStringLiteral("Enter admin password"));
        QLineEdit *password = field(&dialog, "password");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        dialog.show();
        // The text keeps an inner and a trailing space, so the check below shows password() hands
        // back exactly what was typed, spaces included.
        QTest::keyClicks(password, QStringLiteral("Se same "));
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.password(), QStringLiteral("Se same "));
    }

    void setPasswordDialogAsksOnOk()
    {
        QList<AdminPasswordFields> seen;
        bool agree = false;
        // The callback records every set of fields it is offered; its answer decides whether OK
        // closes the dialog, and false leaves it open.
        SetAdminPasswordDialog dialog([&](const AdminPasswordFields &fields) {
            seen << fields;
            return agree;
        });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Admin Password"));
        QLineEdit *old = field(&dialog, "oldPassword");
        // The old password starts as 15 asterisks, and when left alone those asterisks are what
        // the callback receives.
        QCOMPARE(old->text(), QString(15, QLatin1Char('*')));
        for (const char *name : {"oldPassword", "newPassword", "verifyPassword"})
            QCOMPARE(field(&dialog, name)->echoMode(), QLineEdit::Password);
        QStringList labels;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            labels << label->text();
        // The comparison depends on the order findChildren returns the labels, which is their
        // order as children of the dialog.
        QCOMPARE(labels, (QStringList{"Old Password", "New Password", "Verify Password"}));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("ok"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // OK being the default button is what lets Return in a field act as OK further down.
        QVERIFY(ok->isDefault());

        dialog.show();
        typeInto(field(&dialog, "newPassword"), QStringLiteral("n"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible()); // refused: stays open
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].oldPassword, QString(15, QLatin1Char('*')));
        QCOMPARE(seen[0].newPassword, QStringLiteral("n"));

        agree = true;
        // With agree now true, Return in the verify field goes through the default OK button: the
        // callback runs a second time and the dialog closes as accepted.
        QTest::keyClick(field(&dialog, "verifyPassword"), Qt::Key_Return); // Enter is OK
        QCOMPARE(seen.size(), 2);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        dialog.show();
        // Cancel rejects without consulting the callback, so the count of seen field sets stays at
        // 2.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(seen.size(), 2);
    }

    // The lock on the real dialogs: set a password, then pass a check with it.
    void lockThroughQtDialogs()
    {
        // The log file lives in the system temp folder so the run leaves nothing in the working
        // folder.
        TLog log(QDir::temp().filePath(QStringLiteral("log.txt")));
        RecordingPrompt prompt;
        SettingsStore store(SettingsFolders::fromEnvironment(), log, {});
        QtAdminDialogs dialogs;
        AdminLock lock(store, prompt, dialogs, log);

        whenModal([](QWidget *dialog) {
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("ok"));
            // The first OK sends the untouched asterisks, which do not match the empty password,
            // giving the single "Incorrect Password" prompt; the second sends an empty old
            // password with a matching new pair.
            QTest::mouseClick(ok, Qt::LeftButton); // 15 asterisks are not the empty password
            typeInto(field(dialog, "oldPassword"), QString());
            typeInto(field(dialog, "newPassword"), QStringLiteral("Sesame"));
            typeInto(field(dialog, "verifyPassword"), QStringLiteral("Sesame"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        lock.AdminPassword1Click();
        QCOMPARE(prompt.texts(), QStringList{"Incorrect Password"});
        QVERIFY(lock.isLocked());

        whenModal([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Admin Access"));
            typeInto(field(dialog, "password"), QStringLiteral("Sesame"));
            QTest::keyClick(field(dialog, "password"), Qt::Key_Return);
        });
        // AdminCheck opens the access dialog, and the password set above passes it.
        QVERIFY(lock.AdminCheck());

        // Closing the dialog without a password counts as a refusal and adds the not-authorized
        // prompt.
        whenModal([](QWidget *dialog) { dialog->close(); });
        QVERIFY(!lock.AdminCheck());
        QCOMPARE(prompt.texts().last(), QStringLiteral("You are not authorized to use this function."));
    }
};

QTEST_MAIN(AdminDialogsTest)
#include "admin_dialogs.moc"
