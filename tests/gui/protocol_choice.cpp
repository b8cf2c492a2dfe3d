/*
 * Tests the transfer protocol chooser and the batch upload list through QtTransferDialogs,
 * answering each modal dialog from a zero-delay timer queued before the blocking call. The fixture
 * shares one settings store, a recording help, a recording launcher and a parent window across
 * tests. init clears the help record before each test so a test can check which help pages opened.
 * Data-driven tests pair a preselected item and a user action with the item the caller receives.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "support/RecordingHelp.h"
#include "support/RecordingLauncher.h"
#include "support/TestFiles.h"
#include "transfer/ui/QtTransferDialogs.h"
#include "transfer/ui/TDownForm.h"

namespace {

using Answer = std::function<void(QDialog *)>;

QRadioButton *protocolButton(QDialog *form, int item)
{
    // Buttons are named protocol0 to protocol9 in protocol number order.
    return form->findChild<QRadioButton *>(QStringLiteral("protocol%1").arg(item));
}

QList<int> checkedItems(QDialog *form)
{
    QList<int> checked;
    // Ten items, so at most one index from 0 to 9 comes back for a preselection in range.
    for (int item = 0; item < 10; ++item) {
        if (protocolButton(form, item)->isChecked())
            checked << item;
    }
    return checked;
}

void press(QDialog *form, const char *name)
{
    // click() emits the signal directly, without a mouse position.
    form->findChild<QPushButton *>(QString::fromLatin1(name))->click();
}

void key(QDialog *form, Qt::Key key)
{
    // Keys go to the focused radio button so arrows move between items; the form gets them when
    // nothing has focus.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : form, key);
}

} // namespace

// The protocol choice and the batch list as a transfer start asks them,
// through the modal dialogs the user answers.
class ProtocolChoiceTest : public QObject {
    Q_OBJECT

    TLog log{QString()};
    RecordingPrompt prompt;
    // Warnings from the store go to the recording prompt rather than to a real message box.
    SettingsStore store{
        SettingsFolders::fromEnvironment(), log, [this](const QString &text) { prompt.warning(text); }};
    RecordingHelp help;
    RecordingLauncher launcher;
    QWidget window;
    // Dialogs are parented to the shown window so they open as its modal children.
    QtTransferDialogs dialogs{&window, TBatchUploadForm::Services{store, help, launcher}};

    // Runs answer on the modal dialog once it is up.
    void whenShown(const Answer &answer)
    {
        QTimer::singleShot(0, this, [answer] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Waits for activation so key events reach the dialog's focus widget.
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            answer(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

private slots:
    // Runs before every test function and every data row.
    void init()
    {
        help.shown.clear();
        window.show();
    }

    // The ten items in two columns of five, in protocol number order,
    // and what the caller preselects is what shows, with the focus on it.
    void looksAndPreselects_data()
    {
        QTest::addColumn<int>("preselected");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("first") << 0 << QList<int>{0};
        QTest::newRow("Zmodem") << 6 << QList<int>{6};
        QTest::newRow("last") << 9 << QList<int>{9};
        // -1 and 10 lie outside 0..9, so nothing is checked.
        QTest::newRow("none") << -1 << QList<int>{};
        QTest::newRow("past the items") << 10 << QList<int>{};
    }
    void looksAndPreselects()
    {
        QFETCH(int, preselected);
        QFETCH(QList<int>, shown);
        TDownForm form(help, &window);
        form.setItem(preselected);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("File Transfer Protocol"));
        QCOMPARE(form.findChild<QLabel *>()->text(), QStringLiteral("Choose the protocol you wish to use."));
        const QStringList items{QStringLiteral("Xmodem"), QStringLiteral("Xmodem crc"),
            QStringLiteral("Xmodem 1K"), QStringLiteral("Xmodem 1K G"), QStringLiteral("Ymodem"),
            QStringLiteral("Ymodem G"), QStringLiteral("Zmodem"), QStringLiteral("Kermit"),
            QStringLiteral("Ascii"), QStringLiteral("Compuserve B+")};
        for (int item = 0; item < items.size(); ++item) {
            QRadioButton *button = protocolButton(&form, item);
            QCOMPARE(button->text(), items[item]);
            const QPoint at = button->mapTo(&form, QPoint());
            // Compares against the head of the same row; e.g. item 7 against item 2 must be
            // further right, item 2 against itself not.
            const QPoint first = protocolButton(&form, item % 5)->mapTo(&form, QPoint());
            QCOMPARE(at.x() > first.x(), item >= 5);
            // Within a column each item sits below the one before; column heads (0 and 5) are
            // skipped.
            if (item % 5)
                QVERIFY(at.y() > protocolButton(&form, item - 1)->mapTo(&form, QPoint()).y());
        }
        QCOMPARE(checkedItems(&form), shown);
        // item() is -1 when nothing is checked, so 10 also reads back as -1.
        QCOMPARE(form.item(), shown.isEmpty() ? -1 : shown.first());
        // With nothing checked, focus falls on the first button.
        QCOMPARE(QApplication::focusWidget(), protocolButton(&form, shown.isEmpty() ? 0 : shown.first()));
    }

    // What the user does in the dialog and the item the transfer start gets.
    void answers_data()
    {
        QTest::addColumn<int>("preselected");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("chosen");
        const Answer ok = [](QDialog *form) { press(form, "ok"); };
        QTest::newRow("OK keeps the preselection") << 6 << ok << 6;
        QTest::newRow("OK with none answers none") << -1 << ok << -1;
        QTest::newRow("OK after a click") << 6 << Answer([](QDialog *form) {
            protocolButton(form, 2)->click();
            press(form, "ok");
        }) << 2;
        QTest::newRow("Cancel answers none")
            << 6 << Answer([](QDialog *form) { press(form, "cancel"); }) << -1;
        QTest::newRow("Esc cancels") << 6 << Answer([](QDialog *form) { key(form, Qt::Key_Escape); }) << -1;
        QTest::newRow("Enter is OK") << 4 << Answer([](QDialog *form) { key(form, Qt::Key_Return); }) << 4;
        QTest::newRow("Down then Enter") << 0 << Answer([](QDialog *form) {
            key(form, Qt::Key_Down);
            key(form, Qt::Key_Return);
        }) << 1;
        // Right from item 1 lands on item 6, the same row in the second column.
        QTest::newRow("Right moves to the next column") << 1 << Answer([](QDialog *form) {
            key(form, Qt::Key_Right);
            key(form, Qt::Key_Return);
        }) << 6;
        QTest::newRow("Up then Enter") << 9 << Answer([](QDialog *form) {
            key(form, Qt::Key_Up);
            key(form, Qt::Key_Return);
        }) << 8;
    }
    void answers()
    {
        QFETCH(int, preselected);
        QFETCH(Answer, answer);
        QFETCH(int, chosen);
        whenShown(answer);
        QCOMPARE(dialogs.chooseProtocol(preselected), chosen);
        // None of these answers opens a help page.
        QVERIFY(help.shown.isEmpty());
    }

    // Help shows page 13 and leaves the dialog open, so OK still answers the preselected 7.
    void helpOpensItsPageAndKeepsTheDialog()
    {
        whenShown([](QDialog *form) {
            press(form, "help");
            QVERIFY(form->isVisible());
            press(form, "ok");
        });
        QCOMPARE(dialogs.chooseProtocol(7), 7);
        QCOMPARE(help.shown, QList<int>{13});
    }

    // "Send Files" shows the upload folder, appends what OK sends after what
    // the list held, and answers the folder it showed however it closed.
    void batchAnswersFilesAndFolder()
    {
        QTemporaryDir dir;
        const QString upload = dir.path() + QStringLiteral("/Upload");
        const QString other = dir.path() + QStringLiteral("/Other");
        QVERIFY(QDir().mkpath(upload) && QDir().mkpath(other));
        const QString one = TestFiles::writeIn(upload, QStringLiteral("One.txt"), "1");
        const QString two = TestFiles::writeIn(upload, QStringLiteral("Two.txt"), "2");

        QStringList batch{QStringLiteral("earlier")};
        QString folder;
        whenShown([&](QDialog *dialog) {
            auto *form = qobject_cast<TBatchUploadForm *>(dialog);
            QVERIFY(form);
            // The label shows the folder the caller passed in.
            QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lblUploadDir"))->text(), upload);
            // Dropped files are appended in dropped order after what the list already held.
            form->addDropped({QUrl::fromLocalFile(two), QUrl::fromLocalFile(one)});
            form->setFolder(other);
            press(form, "ok");
        });
        QVERIFY(dialogs.chooseBatch(batch, upload, folder));
        QCOMPARE(batch, (QStringList{QStringLiteral("earlier"), two, one}));
        // The folder comes back with a trailing slash added.
        QCOMPARE(folder, other + QLatin1Char('/'));

        whenShown([&](QDialog *dialog) {
            auto *form = qobject_cast<TBatchUploadForm *>(dialog);
            form->addDropped({QUrl::fromLocalFile(one)});
            form->setFolder(upload);
            press(form, "cancel");
        });
        // Cancel returns false and appends nothing, yet the folder set in the dialog is still
        // answered.
        QVERIFY(!dialogs.chooseBatch(batch, other, folder));
        QCOMPARE(batch, (QStringList{QStringLiteral("earlier"), two, one}));
        QCOMPARE(folder, upload + QLatin1Char('/'));
    }
};

QTEST_MAIN(ProtocolChoiceTest)
#include "protocol_choice.moc"
