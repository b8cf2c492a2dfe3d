/*
 * Maps context numbers to HTML pages in the help resource and shows them in a single window
 * holding a QTextBrowser. The map is read from contexts.txt once per process. The window is built
 * on the first showHelp, reused after that and deleted with the viewer.
 */
#include "base/ui/HelpViewer.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// contexts.txt: one "<number> <page>" per line; '#' starts a comment.
QHash<int, QString> readContexts()
{
    QHash<int, QString> pages;
    QFile file(QStringLiteral(":/help/contexts.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    while (!file.atEnd()) {
        // After dropping everything from '#', a line needs exactly two fields with a numeric
        // first: "12 terminal.html" maps 12, while "12" or "x page.html" is skipped.
        const QString line = QString::fromUtf8(file.readLine()).section(QLatin1Char('#'), 0, 0).trimmed();
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int context = parts.value(0).toInt(&ok);
        if (ok && parts.size() == 2)
            pages.insert(context, parts[1]);
    }
    return pages;
}

} // namespace

HelpViewer::HelpViewer(QWidget *parent)
    : parent_(parent)
{
    Q_INIT_RESOURCE(help);
}

HelpViewer::~HelpViewer()
{
    // window_ is a QPointer, so this does nothing if the parent has already deleted the window.
    delete window_;
}

QString HelpViewer::pageFor(int context)
{
    // A function-local static, so the file is read on the first call only.
    static const QHash<int, QString> pages = readContexts();
    // When neither the context nor the contents context is mapped, the result is just ":/help/".
    return QStringLiteral(":/help/") + pages.value(context, pages.value(HelpService::contents));
}

void HelpViewer::showHelp(int context)
{
    if (!window_) {
        window_ = new QWidget(parent_, Qt::Window);
        window_->setObjectName(QStringLiteral("HelpViewer"));
        window_->setWindowTitle(QStringLiteral("Tarnex Help"));
        window_->resize(640, 520);
        auto *layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        browser_ = new QTextBrowser(window_);
        browser_->setOpenExternalLinks(true);
        layout->addWidget(browser_);
    }
    // Prefixing "qrc" turns ":/help/x.html" into the URL "qrc:/help/x.html", against which the
    // browser resolves relative links.
    browser_->setSource(QUrl(QStringLiteral("qrc") + pageFor(context)));
    window_->show();
    window_->raise();
    window_->activateWindow();
}

QString HelpViewer::currentPage() const
{
    // Empty until the first showHelp has built the browser.
    return browser_ ? browser_->source().toString() : QString();
}
