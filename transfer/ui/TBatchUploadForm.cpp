/*
 * A dialog for building a batch of files to send, with a folder browser on the left and an
 * outgoing list on the right. Files reach the list by double click, by dragging from the browser's
 * file list, or by dropping files from outside. A dropped folder, or one dragged from the
 * browser's tree, is scanned by FolderSearch, which adds each file found and shows the folder
 * being scanned. m_outgoing holds the paths and m_outgoingList shows them row for row, and OK is
 * enabled only while m_outgoing is not empty. On accept the paths are appended to the caller's
 * batch list, and every close stops the scan and saves the window placement.
 */
#include "transfer/ui/TBatchUploadForm.h"

#include "base/DocumentLauncher.h"
#include "base/HelpService.h"
#include "base/ui/FolderBrowser.h"
#include "base/ui/FormPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// batchList is held by reference and written on accept, so the caller's list must outlive the
// dialog.
TBatchUploadForm::TBatchUploadForm(
    QStringList &batchList, const QString &uploadDir, Services services, QWidget *parent)
    : QDialog(parent)
    , m_batchList(batchList)
    , m_services(services)
{
    setObjectName(QStringLiteral("BatchUploadForm"));
    setWindowTitle(QStringLiteral("Send Files"));
    buildBrowser();
    buildOutgoing();
    layOut();
    setAcceptDrops(true);
    // Alt+O, Alt+C and Alt+H answer the dialog before any control sees them
    // ("&Outgoing Files:" shares the O).
    qApp->installEventFilter(this);

    // The scan's progress and found files flow into the dialog, and OK is re-checked when it
    // finishes.
    connect(&m_search, &FolderSearch::folderEntered, m_scanning, &QLabel::setText);
    connect(&m_search, &FolderSearch::fileFound, this, &TBatchUploadForm::addFile);
    connect(&m_search, &FolderSearch::finished, this, &TBatchUploadForm::updateOk);

    // A missing upload path, or one that is not a folder, falls back to the process's current
    // directory.
    m_browser->showFolder(QFileInfo(uploadDir).isDir() ? uploadDir : QDir::currentPath());
    updateOk();
    // The default size is set before RestoreFormPlacement, so a restored placement is applied
    // last.
    resize(900, 480);
    RestoreFormPlacement(m_services.settings, *this);
}

void TBatchUploadForm::buildBrowser()
{
    m_browser = new FolderBrowser(this);
    // Both browser panes only start drags. dropEvent tells them apart by the event's source.
    m_browser->folders()->setDragEnabled(true);
    m_browser->folders()->setDragDropMode(QAbstractItemView::DragOnly);
    QListWidget *files = m_browser->files();
    files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files->setDragEnabled(true);
    files->setDragDropMode(QAbstractItemView::DragOnly);
    connect(files, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem *item) { addFile(m_browser->folder() + item->text()); });
}

void TBatchUploadForm::buildOutgoing()
{
    // Drops on the list reach the dialog, which decides what to take.
    m_outgoingList = new QListWidget(this);
    m_outgoingList->setObjectName(QStringLiteral("lstOutgoing"));
    m_outgoingList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_outgoingList, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem *item) { removeOutgoing(m_outgoingList->row(item)); });

    m_uploadFolder = new QLabel(this);
    m_uploadFolder->setObjectName(QStringLiteral("lblUploadDir"));
    m_scanning = new QLabel(QStringLiteral("None"), this);
    m_scanning->setObjectName(QStringLiteral("lblScanning"));
    // Long paths must not widen the dialog.
    m_uploadFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_scanning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TBatchUploadForm::layOut()
{
    auto *outgoingLabel = new QLabel(QStringLiteral("&Outgoing Files:"), this);
    outgoingLabel->setBuddy(m_outgoingList);

    auto *browser = new QGridLayout;
    browser->addWidget(m_browser->drives(), 0, 0);
    browser->addWidget(m_uploadFolder, 0, 1);
    browser->addWidget(m_browser->folders(), 1, 0);
    browser->addWidget(m_browser->files(), 1, 1);
    // Equal stretch gives the drive and folder column the same width as the file column.
    browser->setColumnStretch(0, 1);
    browser->setColumnStretch(1, 1);

    auto *outgoing = new QVBoxLayout;
    outgoing->addWidget(outgoingLabel);
    outgoing->addWidget(m_outgoingList, 1);

    auto *lists = new QHBoxLayout;
    // The browser takes three fifths of the width and the outgoing list two fifths.
    lists->addLayout(browser, 3);
    lists->addLayout(outgoing, 2);

    auto *scanning = new QHBoxLayout;
    scanning->addWidget(new QLabel(QStringLiteral("Scanning directory:"), this));
    scanning->addWidget(m_scanning, 1);

    auto button = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // With autoDefault off, a focused button does not take over Enter, so OK stays the
        // default.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *explorer = button(QStringLiteral("Explorer"), QStringLiteral("btnExplorer"));
    QPushButton *clear = button(QStringLiteral("Clear"), QStringLiteral("btnClear"));
    // This Cancel stops the folder scan. The dialog's own &Cancel is created below.
    QPushButton *stop = button(QStringLiteral("Cancel"), QStringLiteral("btnStopScan"));
    QPushButton *help = button(QStringLiteral("&Help"), QStringLiteral("help"));
    QPushButton *cancel = button(QStringLiteral("&Cancel"), QStringLiteral("cancel"));
    m_ok = button(QStringLiteral("&OK"), QStringLiteral("ok"));
    m_ok->setDefault(true);
    connect(explorer, &QPushButton::clicked, this,
        [this] { m_services.launcher.open(QUrl::fromLocalFile(m_browser->folder())); });
    connect(clear, &QPushButton::clicked, this, &TBatchUploadForm::clearOutgoing);
    connect(stop, &QPushButton::clicked, &m_search, &FolderSearch::stop);
    connect(help, &QPushButton::clicked, this, [this] { m_services.help.showHelp(helpContext); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(explorer);
    buttons->addWidget(clear);
    buttons->addWidget(stop);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(scanning);
    layout->addLayout(buttons);
}

void TBatchUploadForm::setUploadFolderLabel(const QString &folder)
{
    m_uploadFolder->setText(folder);
}

void TBatchUploadForm::setFolder(const QString &folder)
{
    // A path that is not a folder is ignored and the browser stays where it was.
    if (QFileInfo(folder).isDir())
        m_browser->showFolder(folder);
}

QString TBatchUploadForm::folder() const
{
    return m_browser->folder();
}

void TBatchUploadForm::addFile(const QString &path)
{
    // When add returns false the shown list is left as is. OK is refreshed either way.
    if (m_outgoing.add(path))
        m_outgoingList->addItem(path);
    updateOk();
}

void TBatchUploadForm::addSelectedFiles()
{
    // Selected names are joined to the browser's current folder, the same way as a double click.
    for (const QListWidgetItem *item : m_browser->files()->selectedItems())
        addFile(m_browser->folder() + item->text());
}

void TBatchUploadForm::searchFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        m_search.search(folder);
}

void TBatchUploadForm::addDropped(const QList<QUrl> &urls)
{
    // Dropped files are added at once, and each dropped folder starts a scan.
    const DroppedItems items = DroppedItems::fromUrls(urls);
    for (const QString &file : items.files)
        addFile(file);
    for (const QString &folder : items.folders)
        searchFolder(folder);
}

void TBatchUploadForm::removeOutgoing(int row)
{
    // row must be valid in both m_outgoing and the list, which are kept in step.
    m_outgoing.removeAt(row);
    delete m_outgoingList->takeItem(row);
    updateOk();
}

void TBatchUploadForm::clearOutgoing()
{
    m_outgoing.clear();
    m_outgoingList->clear();
    updateOk();
}

void TBatchUploadForm::updateOk()
{
    m_ok->setEnabled(!m_outgoing.isEmpty());
}

bool TBatchUploadForm::takesDrop(const QDropEvent *event) const
{
    // A drag with no source comes from another application and is taken when it carries URLs.
    const QObject *source = event->source();
    if (!source)
        return event->mimeData()->hasUrls();
    // From inside the dialog, only the browser's lists may drop, and only on
    // the outgoing list.
    const bool fromBrowser = source == m_browser->files() || source == m_browser->folders();
    // The event position is in dialog coordinates. It is mapped into the list to test whether the
    // pointer is over it.
    const QPoint at = m_outgoingList->mapFrom(this, event->position().toPoint());
    return fromBrowser && m_outgoingList->rect().contains(at);
}

bool TBatchUploadForm::eventFilter(QObject *watched, QEvent *event)
{
    if (dialogKey(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TBatchUploadForm::dialogKey(QObject *watched, QEvent *event)
{
    // Because the filter is installed on the whole application, every key event passes here. Only
    // the override and press events are considered.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys aimed at other windows, such as a dialog opened from this one, are left alone.
    if (!widget || widget->window() != this)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only Alt alone with O, C or H qualifies, so Alt+Shift+O passes through.
    if (key->modifiers() != Qt::AltModifier
        || (key->key() != Qt::Key_O && key->key() != Qt::Key_C && key->key() != Qt::Key_H))
        return false;
    // Claimed as the focus widget's own key, it arrives as a key press.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        // O accepts, C rejects, and H shows help. The override event is only claimed, so nothing
        // runs twice.
        if (key->key() == Qt::Key_O)
            accept();
        else if (key->key() == Qt::Key_C)
            reject();
        else
            m_services.help.showHelp(helpContext);
    }
    // Returning true stops the event from reaching the focus widget or any shortcut.
    return true;
}

void TBatchUploadForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (takesDrop(event))
        event->acceptProposedAction();
}

void TBatchUploadForm::dragMoveEvent(QDragMoveEvent *event)
{
    // Checked again on every move, because only the outgoing list is a valid target for the
    // browser's drags.
    if (takesDrop(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TBatchUploadForm::dropEvent(QDropEvent *event)
{
    if (!takesDrop(event))
        return;
    // Browser drags use the browser's state, not the mime data: the file list's selected items or
    // the tree's current folder.
    if (event->source() == m_browser->files())
        addSelectedFiles();
    else if (event->source() == m_browser->folders())
        searchFolder(m_browser->currentTreeFolder());
    else
        addDropped(event->mimeData()->urls());
    event->acceptProposedAction();
}

void TBatchUploadForm::accept()
{
    // Alt+O reaches accept even while OK is disabled, so the empty check is repeated here.
    if (m_outgoing.isEmpty())
        return;
    // Paths are appended, so entries already in the caller's list stay.
    m_batchList << m_outgoing.paths();
    QDialog::accept();
}

void TBatchUploadForm::done(int result)
{
    // accept and reject both end here, so the scan is stopped and the placement saved on every
    // close.
    m_search.stop();
    SaveFormPlacement(m_services.settings, *this);
    QDialog::done(result);
}
