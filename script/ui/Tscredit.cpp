/*
 * Edits a script file in a dialog: a row of six text buttons above a fixed-width, non-wrapping
 * text editor with syntax highlighting. Load and Save go through the prompt service's file chooser
 * and ScriptFileText. currentFile_ is the file Save writes without asking, and dialogName_ is
 * where the next chooser opens. Check saves first and then runs the shared TCustomScript over the
 * saved file, selecting the line it rejects. Done saves modified text before accepting; the
 * window's placement is restored on construction and saved on destruction.
 */
#include "script/ui/Tscredit.h"

#include "base/HelpService.h"
#include "base/UserPrompt.h"
#include "base/ui/FormPlacement.h"
#include "script/ScriptError.h"
#include "script/ScriptFileText.h"
#include "script/TCustomScript.h"
#include "script/ui/ScriptHighlighter.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

Tscredit::Tscredit(Services services, QWidget *parent)
    : QDialog(parent)
    , services_(services)
{
    setObjectName(QStringLiteral("scredit"));
    setWindowTitle(QStringLiteral("Script Editor"));
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("Toolbar1"));
    toolBar_->setMovable(false);
    // The filter lets eventFilter see the bar's resizes, so the buttons are re-sized whenever the
    // bar's width changes.
    toolBar_->installEventFilter(this);
    // Builds one text-only button with a fixed horizontal size policy and adds it to buttons_, the
    // list that layOutButtons divides the width among; the buttons appear left to right in the
    // order of the calls below.
    const auto button = [this](const char *name, const char *caption, const std::function<void()> &action) {
        auto *tool = new QToolButton(toolBar_);
        tool->setObjectName(QString::fromLatin1(name));
        tool->setText(QString::fromLatin1(caption));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        connect(tool, &QToolButton::clicked, this, action);
        toolBar_->addWidget(tool);
        buttons_ << tool;
    };
    button("Load", "&Load", [this] { Load(); });
    button("Save", "&Save", [this] { Save(); });
    button("Check", "&Check", [this] { Check(); });
    button("New", "&New", [this] { New(); });
    button("Done", "&Done", [this] { Done(); });
    // Passes helpContext to the help service; the dialog does not change it here.
    button("Help", "&Help", [this] { services_.help.showHelp(helpContext); });

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // No pointer to the highlighter is kept; it is only handed the memo's document.
    new ScriptHighlighter(memo_->document());
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The editor's default context menu is replaced by one with Cut, Copy, Paste and Check, where
    // Check runs the same save-and-check as the toolbar button.
    connect(memo_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu lives on the stack: exec blocks until it closes, and the menu is destroyed when
        // the lambda returns.
        QMenu menu(this);
        menu.addAction(QStringLiteral("Cut"), QKeySequence::Cut, memo_, &QPlainTextEdit::cut);
        menu.addAction(QStringLiteral("Copy"), QKeySequence::Copy, memo_, &QPlainTextEdit::copy);
        menu.addAction(QStringLiteral("Paste"), QKeySequence::Paste, memo_, &QPlainTextEdit::paste);
        menu.addAction(QStringLiteral("Check"), this, &Tscredit::Check);
        menu.exec(memo_->mapToGlobal(at));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    // Stretch 1 gives all extra height to the editor, while the bar keeps its own height.
    layout->addWidget(memo_, 1);
    // 560 by 420 is the size kept unless RestoreFormPlacement sets another.
    resize(560, 420);
    RestoreFormPlacement(services_.settings, *this);
    memo_->setFocus();
}

Tscredit::~Tscredit()
{
    SaveFormPlacement(services_.settings, *this);
}

QString Tscredit::fileFilter() const
{
    return QStringLiteral("Script Files (*.scr);;All Files (*)");
}

bool Tscredit::loadFile(const QString &path)
{
    // No value means the file could not be read; the editor and both names are then left as they
    // were.
    const std::optional<QStringList> lines = ScriptFileText::read(path);
    if (!lines)
        return false;
    memo_->setPlainText(lines->join(QLatin1Char('\n')));
    // dialogName_ takes the whole file path, which the next chooser gets as its folder.
    currentFile_ = path;
    dialogName_ = path;
    return true;
}

void Tscredit::Load()
{
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    // Before any load or save, the chooser opens in the services' script folder.
    request.folder = dialogName_.isEmpty() ? services_.scriptDir : dialogName_;
    request.filter = fileFilter();
    const QStringList chosen = services_.prompt.chooseFiles(request);
    if (chosen.isEmpty())
        return;
    // Only the first chosen file is loaded.
    if (!loadFile(chosen.first())) {
        services_.prompt.warning(QStringLiteral("Cannot read ") + chosen.first());
        return;
    }
    // The loaded text is marked as modified, so Done writes it back to currentFile_ before
    // closing.
    memo_->document()->setModified(true);
}

bool Tscredit::writeTo(const QString &path)
{
    // For example, "a\nb\n" splits into "a", "b" and "", and the empty last piece is dropped; an
    // empty editor gives one empty line, which the size check keeps.
    QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
    // A text that ends with a line break has no empty line after it.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    if (!ScriptFileText::write(path, lines)) {
        services_.prompt.warning(QStringLiteral("Cannot write ") + path);
        return false;
    }
    // The unmodified mark is set only after a successful write, so a failed write still makes Done
    // try to save again.
    memo_->document()->setModified(false);
    dialogName_ = path;
    return true;
}

bool Tscredit::Save()
{
    // Once a file is known, Save writes it again without a chooser; only New clears it.
    if (!currentFile_.isEmpty())
        return writeTo(currentFile_);
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.folder = dialogName_.isEmpty() ? services_.scriptDir : dialogName_;
    request.filter = fileFilter();
    const QStringList chosen = services_.prompt.chooseFiles(request);
    if (chosen.isEmpty())
        return false;
    QString path = chosen.first();
    // A name with no suffix gets ".scr": "test" becomes "test.scr", while "test.txt" is kept as it
    // is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".scr");
    if (!writeTo(path))
        return false;
    currentFile_ = path;
    return true;
}

void Tscredit::Check()
{
    // The script reads the file from disk, so the text is saved first; a cancelled or failed save
    // stops the check.
    if (!Save() || currentFile_.isEmpty())
        return;
    TCustomScript &script = services_.script;
    script.setScriptFile(currentFile_);
    try {
        // Only the two script exceptions are caught here; any other exception leaves Check.
        script.PrepareScript();
    } catch (const EScriptBadStatement &) {
        services_.prompt.warning(
            QStringLiteral("Error in line number %1 - %2").arg(script.ErrLineNum()).arg(script.ErrDesc()));
        // ErrLineNum is shown in the message and then used to select that line in the editor.
        showLine(script.ErrLineNum());
        return;
    } catch (const EScriptFileError &) {
        services_.prompt.warning(QStringLiteral("Cannot read ") + currentFile_);
        return;
    }
    services_.prompt.information(QStringLiteral("Script is OK to use."));
}

// The failing line selected and in view (line 0, an undefined label: the
// last line).
void Tscredit::showLine(int line)
{
    QTextDocument *document = memo_->document();
    const QTextBlock block = line > 0 ? document->findBlockByNumber(line - 1) : document->lastBlock();
    QTextCursor cursor(block.isValid() ? block : document->lastBlock());
    // The cursor starts at the beginning of the block, and moving to its end with the anchor kept
    // selects the whole line.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo_->setTextCursor(cursor);
    memo_->ensureCursorVisible();
    memo_->setFocus();
}

void Tscredit::New()
{
    dialogName_.clear();
    memo_->clear();
    // The mark is cleared after the text, so Done does not offer to save the empty editor.
    memo_->document()->setModified(false);
    memo_->setFocus();
    // With no current file, the next Save asks for a name again.
    currentFile_.clear();
}

void Tscredit::Done()
{
    // Unmodified text closes at once; a cancelled chooser or a failed write keeps the dialog open.
    if (memo_->document()->isModified() && !Save())
        return;
    accept();
}

bool Tscredit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == toolBar_ && event->type() == QEvent::Resize)
        layOutButtons();
    // The base result is returned, so the resize still reaches the toolbar.
    return QDialog::eventFilter(watched, event);
}

// Each button takes a sixth of the bar.
void Tscredit::layOutButtons()
{
    const QLayout *bar = toolBar_->layout();
    const QMargins margins = bar->contentsMargins();
    // The bar's margins and one spacing per button are taken off first; for example, a 560-pixel
    // bar with no margins and spacing 6 leaves 524 pixels, and 524 / 6 gives each button 87
    // pixels.
    const int width = toolBar_->contentsRect().width() - margins.left() - margins.right()
        - bar->spacing() * int(buttons_.size());
    for (QToolButton *tool : buttons_)
        tool->setFixedWidth(qMax(1, width / int(buttons_.size())));
}
