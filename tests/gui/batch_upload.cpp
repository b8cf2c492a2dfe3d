/*
 * Drives the "Send Files" batch upload form against a temporary Upload folder holding names that
 * differ only in case and two levels of nested folders. The tests cover the folder browser list,
 * the outgoing list built by double-clicks, selections and desktop drops, the background folder
 * search with its Stop button, and what OK, Cancel and the mnemonics do to the caller's batch list
 * and to the stored window width. Each test builds a fresh form over its own batch list through
 * form(), which waits for the window to be exposed so mouse and key events reach it; init clears
 * the help and launcher recordings between tests.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "base/DocumentLauncher.h"
#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "support/RecordingHelp.h"
#include "support/RecordingLauncher.h"
#include "support/TestFiles.h"
#include "transfer/ui/TBatchUploadForm.h"

namespace {

template <typename T> T *child(QWidget *form, const char *name)
{
    // A missing control ends the whole run with qFatal at once, instead of handing back a null
    // that a later step would dereference.
    T *widget = form->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

QStringList texts(QListWidget *list)
{
    // Reads the rows top to bottom, so comparisons also check the list's order.
    QStringList all;
    for (int row = 0; row < list->count(); ++row)
        all << list->item(row)->text();
    return all;
}

void doubleClick(QListWidget *list, QListWidgetItem *item)
{
    // Mouse events go to the viewport, the widget that receives a list's clicks, at the centre of
    // the item's rectangle; the single click comes before the double-click as it does with a real
    // mouse.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Drops urls from the desktop onto the outgoing list, as the shell does.
bool dropFromDesktop(TBatchUploadForm &form, const QList<QUrl> &urls)
{
    // The events target the outgoing list's viewport, where a list widget takes drags and drops.
    QWidget *target = child<QListWidget>(&form, "lstOutgoing")->viewport();
    const QPointF at = QRectF(target->rect()).center();
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused drag-enter means no drop would follow, so the drop event is never sent and false
    // is returned.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

class BatchUploadTest : public QObject {
    Q_OBJECT

    TLog log{QString()};
    RecordingPrompt prompt;
    SettingsStore store{
        SettingsFolders::fromEnvironment(), log, [this](const QString &text) { prompt.warning(text); }};
    RecordingHelp help;
    RecordingLauncher launcher;
    QTemporaryDir dir;
    QString upload;

    std::unique_ptr<TBatchUploadForm> form(QStringList &batchList, const QString &start)
    {
        // The form gets the batch list by reference; accepting it appends the outgoing files to
        // that same list.
        auto made = std::make_unique<TBatchUploadForm>(
            batchList, start, TBatchUploadForm::Services{store, help, launcher});
        made->show();
        // Without an exposed window, key clicks and mouse clicks would not reach the form, so the
        // run stops here.
        if (!QTest::qWaitForWindowExposed(made.get()))
            qFatal("not shown");
        return made;
    }

    QListWidgetItem *fileItem(TBatchUploadForm &shown, const QString &name)
    {
        // Matching is exact and case-sensitive, which tells "Report.TXT" from "report.txt"; null
        // is returned when the name is not listed.
        const auto found = child<QListWidget>(&shown, "FileListBox")->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        upload = dir.path() + QStringLiteral("/Upload/");
        // Makes Upload, Nested and Deeper in one call; the files below are written into them with
        // the content "x".
        QDir().mkpath(upload + QStringLiteral("Nested/Deeper"));
        for (const char *name :
            {"Report.TXT", "report.txt", "notes.md", "Nested/One.bin", "Nested/Deeper/Two.Bin"})
            QVERIFY(TestFiles::write(upload + QString::fromLatin1(name), "x"));
    }

    void init()
    {
        // The prompt is not cleared here, so later checks on it see everything recorded since the
        // start of the run.
        help.shown.clear();
        launcher.opened.clear();
    }

    void startsInTheUploadFolderWithItsTexts()
    {
        QStringList batch;
        auto shown = form(batch, upload);
        shown->setUploadFolderLabel(upload);
        QCOMPARE(shown->windowTitle(), QStringLiteral("Send Files"));
        QCOMPARE(shown->folder(), upload);
        // Only the folder's files are listed, not its subfolder. The expected order is not plain
        // character-code order, which would put "Report.TXT" ahead of "notes.md".
        QCOMPARE(texts(child<QListWidget>(shown.get(), "FileListBox")),
            QStringList({"notes.md", "Report.TXT", "report.txt"}));
        QCOMPARE(child<QLabel>(shown.get(), "lblUploadDir")->text(), upload);
        QCOMPARE(child<QLabel>(shown.get(), "lblScanning")->text(), QStringLiteral("None"));
        QStringList labels;
        for (const QLabel *label : shown->findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("&Outgoing Files:")));
        QVERIFY(labels.contains(QStringLiteral("Scanning directory:")));
        QStringList buttons;
        for (const QPushButton *button : shown->findChildren<QPushButton *>())
            buttons << button->text();
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Cancel", "&Help", "&OK", "Cancel", "Clear", "Explorer"}));
        // OK stays disabled while the outgoing list is empty.
        QVERIFY(!child<QPushButton>(shown.get(), "ok")->isEnabled());

        // The upload code moves it to a folder and reads the folder back.
        shown->setFolder(upload + QStringLiteral("Nested"));
        // The folder is read back with a trailing slash added.
        QCOMPARE(shown->folder(), upload + QStringLiteral("Nested/"));
        QCOMPARE(texts(child<QListWidget>(shown.get(), "FileListBox")), QStringList({"One.bin"}));
        shown->setFolder(upload + QStringLiteral("missing"));
        // Moving to a folder that does not exist leaves the current folder as it was.
        QCOMPARE(shown->folder(), upload + QStringLiteral("Nested/"));

        child<QPushButton>(shown.get(), "btnExplorer")->click();
        // Explorer hands the current folder, as a local file URL, to the launcher.
        QCOMPARE(launcher.opened, QList<QUrl>({QUrl::fromLocalFile(upload + QStringLiteral("Nested/"))}));
    }

    void aMissingUploadFolderStartsInTheCurrentFolder()
    {
        const QString before = QDir::currentPath();
        // The current directory is changed only while the form is built and then restored at once,
        // since the form reads it only when it starts in a missing folder.
        QDir::setCurrent(upload + QStringLiteral("Nested"));
        QStringList batch;
        auto shown = form(batch, dir.path() + QStringLiteral("/NoSuchFolder/"));
        QDir::setCurrent(before);
        // The missing start folder is replaced by the current directory, with a trailing slash.
        QCOMPARE(shown->folder(), upload + QStringLiteral("Nested/"));
    }

    void theSameFileIsAddedOnceFromTheBrowser()
    {
        QStringList batch;
        auto shown = form(batch, upload);
        auto *files = child<QListWidget>(shown.get(), "FileListBox");
        auto *outgoing = child<QListWidget>(shown.get(), "lstOutgoing");
        doubleClick(files, fileItem(*shown, "Report.TXT"));
        doubleClick(files, fileItem(*shown, "Report.TXT"));
        // Two double-clicks on the same file leave one outgoing entry, written as the full path.
        QCOMPARE(texts(outgoing), QStringList({upload + "Report.TXT"}));
        QVERIFY(child<QPushButton>(shown.get(), "ok")->isEnabled());

        // A drag of a selection adds what is new, keeping the names' spelling.
        files->clearSelection();
        fileItem(*shown, "Report.TXT")->setSelected(true);
        fileItem(*shown, "report.txt")->setSelected(true);
        shown->addSelectedFiles();
        // "report.txt" differs from "Report.TXT" only in case and is added as a second entry.
        QCOMPARE(texts(outgoing), QStringList({upload + "Report.TXT", upload + "report.txt"}));

        // A desktop drop of a listed path adds nothing; an unreadable or remote item is left out.
        QVERIFY(dropFromDesktop(*shown,
            {QUrl::fromLocalFile(upload + "report.txt"), QUrl::fromLocalFile(upload + "gone.txt"),
                QUrl(QStringLiteral("https://example.org/x.txt")),
                QUrl::fromLocalFile(upload + "notes.md")}));
        // Of the four dropped URLs only notes.md is new and readable, so the list grows by one
        // while the drop as a whole is still accepted.
        QCOMPARE(texts(outgoing),
            QStringList({upload + "Report.TXT", upload + "report.txt", upload + "notes.md"}));
        QCOMPARE(shown->outgoing(), texts(outgoing));
    }

    void droppedFoldersAreSearchedAtEveryDepth()
    {
        QStringList batch;
        auto shown = form(batch, upload);
        auto *outgoing = child<QListWidget>(shown.get(), "lstOutgoing");
        auto *scanning = child<QLabel>(shown.get(), "lblScanning");
        QStringList entered;
        // Records the scanning label's text each time a row is inserted, so each file can be
        // matched with the folder shown while it arrived.
        connect(outgoing->model(), &QAbstractItemModel::rowsInserted, [&] { entered << scanning->text(); });
        QVERIFY(dropFromDesktop(
            *shown, {QUrl::fromLocalFile(upload + "Nested"), QUrl::fromLocalFile(upload + "notes.md")}));
        // The search runs while the event loop turns, so QTRY_VERIFY waits for it to finish.
        QTRY_VERIFY(!shown->isSearching());
        const QStringList added = texts(outgoing);
        // The dropped file goes in first, before the search reaches the folder's contents, whose
        // order is not fixed and is therefore sorted before comparing.
        QCOMPARE(added.first(), upload + "notes.md");
        QStringList found = added.mid(1);
        found.sort();
        QCOMPARE(found, QStringList({upload + "Nested/Deeper/Two.Bin", upload + "Nested/One.bin"}));
        // Each file arrived while its folder was shown as being scanned.
        QCOMPARE(entered.first(), QStringLiteral("None"));
        for (qsizetype row = 1; row < added.size(); ++row)
            QCOMPARE(entered.at(row), QFileInfo(added.at(row)).path() + '/');
        QVERIFY(child<QPushButton>(shown.get(), "ok")->isEnabled());
    }

    void cancelStopsTheSearchBetweenFiles()
    {
        QStringList batch;
        auto shown = form(batch, upload);
        auto *outgoing = child<QListWidget>(shown.get(), "lstOutgoing");
        auto *stop = child<QPushButton>(shown.get(), "btnStopScan");
        // Stop is clicked as soon as the first file is inserted.
        connect(outgoing->model(), &QAbstractItemModel::rowsInserted, stop, &QPushButton::click);
        shown->searchFolder(upload);
        QTRY_VERIFY(!shown->isSearching());
        // The short wait gives any further file time to arrive, so a count of one shows the search
        // really stopped between files; the form itself stays open.
        QTest::qWait(30);
        QCOMPARE(outgoing->count(), 1);
        QVERIFY(shown->isVisible());
    }

    void okNeedsFilesAndAppendsThemInOrder()
    {
        QStringList batch{QStringLiteral("/kept/before.txt")};
        auto shown = form(batch, upload);
        auto *outgoing = child<QListWidget>(shown.get(), "lstOutgoing");

        // A mnemonic presses its button after a short animation.
        QTest::keyClick(shown.get(), Qt::Key_O, Qt::AltModifier);
        // Accept with an empty outgoing list leaves the form open, as does the same call after
        // Clear below.
        QTest::qWait(300);
        shown->accept();
        QVERIFY(shown->isVisible());

        doubleClick(child<QListWidget>(shown.get(), "FileListBox"), fileItem(*shown, "notes.md"));
        child<QPushButton>(shown.get(), "btnClear")->click();
        QVERIFY(outgoing->count() == 0 && !child<QPushButton>(shown.get(), "ok")->isEnabled());
        shown->accept();
        QVERIFY(shown->isVisible());

        for (const char *name : {"report.txt", "notes.md", "Report.TXT"})
            doubleClick(child<QListWidget>(shown.get(), "FileListBox"), fileItem(*shown, name));
        // A double-click on an outgoing file takes it out.
        doubleClick(outgoing, outgoing->item(1));
        QTest::keyClick(shown.get(), Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(!shown->isVisible());
        QCOMPARE(shown->result(), int(QDialog::Accepted));
        // The earlier entry in the batch list is kept, and the outgoing files are appended in list
        // order.
        QCOMPARE(batch, QStringList({"/kept/before.txt", upload + "report.txt", upload + "Report.TXT"}));
        // The width is saved under "BatchUploadFormw"; the default of -1 can never equal a real
        // width, so a missing setting fails the check.
        QCOMPARE(store.ReadSettingInteger({}, QStringLiteral("BatchUploadFormw"), -1), shown->width());
    }

    void removingTheLastFileDisablesOk()
    {
        QStringList batch;
        auto shown = form(batch, upload);
        auto *outgoing = child<QListWidget>(shown.get(), "lstOutgoing");
        doubleClick(child<QListWidget>(shown.get(), "FileListBox"), fileItem(*shown, "notes.md"));
        QVERIFY(child<QPushButton>(shown.get(), "ok")->isEnabled());
        doubleClick(outgoing, outgoing->item(0));
        QCOMPARE(outgoing->count(), 0);
        QVERIFY(!child<QPushButton>(shown.get(), "ok")->isEnabled());
    }

    void altHShowsHelpAndAltCCancels()
    {
        QStringList batch;
        auto shown = form(batch, upload);
        doubleClick(child<QListWidget>(shown.get(), "FileListBox"), fileItem(*shown, "notes.md"));
        QTest::keyClick(shown.get(), Qt::Key_H, Qt::AltModifier);
        // QTRY_COMPARE is needed because a mnemonic presses its button only after the animation;
        // the form stays open while help context 17 is shown.
        QTRY_COMPARE(help.shown, QList<int>({17}));
        QVERIFY(shown->isVisible());
        QTest::keyClick(shown.get(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!shown->isVisible());
        // Cancel rejects even with a file queued, leaving the batch list untouched and no prompt
        // shown.
        QCOMPARE(shown->result(), int(QDialog::Rejected));
        QVERIFY(batch.isEmpty());
        QVERIFY(prompt.shown().isEmpty());
    }
};

QTEST_MAIN(BatchUploadTest)
#include "batch_upload.moc"
