/*
 * A widget that draws a terminal session's screen and turns keys, typed text and mouse actions
 * into bytes for the session or into scrolling and selection. Emulator change signals start a
 * single-shot frame timer, so a burst of output is drawn once per frame, and the frame also
 * updates the scroll bar and reports cursor moves. offset_ holds how many lines the view is
 * scrolled back from the live page; the scroll bar, scroll-back keys, wheel and drag selection all
 * move it through scrollView, which clamps it to 0..firstVisibleLine. Sending bytes first returns
 * the view to the live page.
 */
#include "comms/ui/Terminal.h"

#include "comms/keyboard/DoorwayKeys.h"
#include "comms/screen/Charsets.h"
#include "comms/ui/TerminalFont.h"
#include "comms/ui/TerminalPainter.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int cursorBlinkMs = 550;
// About sixty frames a second at most.
constexpr int frameMs = 16;

} // namespace

Terminal::Terminal(TerminalSession &session, QWidget *parent)
    : QWidget(parent)
    , session_(session)
    , scrollBar_(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The painter covers the whole area, so Qt need not erase the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    scrollBar_->hide();
    // The bar's value counts down from the live page: with firstVisibleLine 500, a value of 0
    // (oldest line) gives offset 500 and 500 gives offset 0.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        offset_ = screen().firstVisibleLine() - value;
        update();
    });

    // Single-shot so schedulePaint can tell whether a frame is already pending and merge changes
    // into it.
    paintTimer_.setSingleShot(true);
    paintTimer_.setInterval(frameMs);
    connect(&paintTimer_, &QTimer::timeout, this, &Terminal::frame);
    blinkTimer_.setInterval(cursorBlinkMs);
    connect(&blinkTimer_, &QTimer::timeout, this, [this] {
        blinkOn_ = !blinkOn_;
        update();
    });
    blinkTimer_.start();

    Termemu &emu = session_.termemu();
    connect(&emu, &Termemu::changed, this, &Terminal::screenChanged);
    connect(&emu, &Termemu::sizeChanged, this, [this] { updateGeometry(); });
    connect(&emu, &Termemu::bell, this, [] { QApplication::beep(); });

    setTerminalFont(TerminalFont::initial());
    // Remembered so screenChanged can tell how many lines fell off the top of the buffer.
    lineCount_ = screen().bufferLineCount();
}

void Terminal::screenChanged()
{
    ScreenModel &screen = session_.screen();
    const int count = screen.bufferLineCount();
    const int scrolled = screen.scrolledOff();
    // Lines that left the top of a full buffer.
    const int dropped = scrolled - (count - lineCount_);
    if (dropped > 0)
        selection_.dropLines(dropped);
    if (offset_ > 0)
        offset_ = qBound(0, offset_ + scrolled, screen.firstVisibleLine());
    else
        offset_ = 0;
    lineCount_ = count;
    // The frame repaints the whole widget, so per-line damage is not kept.
    screen.clearDamage();
    schedulePaint();
}

void Terminal::schedulePaint()
{
    if (!paintTimer_.isActive())
        paintTimer_.start();
}

void Terminal::frame()
{
    updateScrollBar();
    update();
    // Row and column are reported one-based, row first, and only when they change.
    const QPoint cursor(screen().cursorColumn() + 1, screen().cursorRow() + 1);
    if (cursor != reportedCursor_) {
        reportedCursor_ = cursor;
        emit cursorMoved(cursor.y(), cursor.x());
    }
}

void Terminal::repaintNow()
{
    // Paints at once and cancels the pending frame; the cursor position is not reported here.
    paintTimer_.stop();
    updateScrollBar();
    repaint();
}

void Terminal::setScrollBack(bool on)
{
    scrollBack_ = on;
    if (!on)
        offset_ = 0;
    scrollBar_->setVisible(on);
    updateScrollBar();
    updateGeometry();
    update();
}

void Terminal::scrollView(int lines)
{
    offset_ = qBound(0, offset_ + lines, screen().firstVisibleLine());
    updateScrollBar();
    update();
}

void Terminal::updateScrollBar()
{
    // Blocks valueChanged so setting the bar does not feed back into offset_ through its handler.
    const QSignalBlocker blocker(scrollBar_);
    const int top = screen().firstVisibleLine();
    scrollBar_->setRange(0, top);
    scrollBar_->setPageStep(pageHeight());
    scrollBar_->setValue(top - offset_);
}

void Terminal::setColours(int foreground, int background)
{
    session_.termemu().setColours(foreground, background);
    update();
}

void Terminal::clearScreen()
{
    session_.termemu().clearScreen();
    selection_.clear();
}

void Terminal::clearScreenAndBuffer()
{
    session_.termemu().clearScreenAndBuffer();
    selection_.clear();
    offset_ = 0;
}

void Terminal::copySelection()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void Terminal::setPageSize(int rows, int columns)
{
    // Rows are clamped to 1..BufferRows and columns to 1..MaxColumns; the view returns to the live
    // page and the selection is dropped, since old positions no longer apply.
    session_.termemu().resize(
        qBound(1, rows, ScreenModel::BufferRows), qBound(1, columns, ScreenModel::MaxColumns));
    offset_ = 0;
    selection_.clear();
    updateGeometry();
    update();
}

void Terminal::setTerminalFont(const QFont &font)
{
    font_ = TerminalFont::resolve(font);
    cell_ = TerminalFont::cellSize(font_);
    updateGeometry();
    update();
}

QSize Terminal::sizeHint() const
{
    // The scroll bar's width is only added while scroll-back mode shows it.
    const int bar = scrollBack_ ? scrollBar_->sizeHint().width() : 0;
    return {columns() * cell_.width() + bar, pageHeight() * cell_.height()};
}

bool Terminal::event(QEvent *event)
{
    // In doorway mode the window's shortcuts and accelerators do not see the keys.
    if (event->type() == QEvent::ShortcutOverride && doorway_ && session_.isActive()) {
        // Accepting the override hands the key to keyPressEvent instead of letting a shortcut take
        // it.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool Terminal::focusNextPrevChild(bool)
{
    // Returning false keeps Tab from moving focus, so it reaches keyPressEvent.
    return false; // Tab belongs to the host
}

bool Terminal::scrollKey(int key)
{
    // Positive counts scroll back into history; Home jumps to the oldest line and End back to the
    // live page, both through scrollView's clamp.
    switch (key) {
    case Qt::Key_Up:
        scrollView(1);
        return true;
    case Qt::Key_Down:
        scrollView(-1);
        return true;
    case Qt::Key_PageUp:
        scrollView(pageHeight());
        return true;
    case Qt::Key_PageDown:
        scrollView(-pageHeight());
        return true;
    case Qt::Key_Home:
        scrollView(screen().firstVisibleLine());
        return true;
    case Qt::Key_End:
        scrollView(-offset_);
        return true;
    default:
        return false;
    }
}

void Terminal::keyPressEvent(QKeyEvent *event)
{
    // In scroll-back mode only scroll keys are used; others are ignored so the parent can handle
    // them, and nothing is sent.
    if (scrollBack_) {
        if (!scrollKey(event->key()))
            event->ignore();
        return;
    }
    if (!session_.isActive()) {
        event->ignore();
        return;
    }
    // Order matters: the emulation's key map comes first, then doorway codes, then the key's text.
    std::optional<QByteArray> bytes = session_.keyEmu().translate(event->key(), event->modifiers());
    if (!bytes && doorway_)
        bytes = DoorwayKeys::translate(event->key(), event->modifiers());
    // Outside doorway mode Alt combinations belong to the window's menus.
    const bool altOnly = (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier;
    // Alt without Ctrl skips the text, so unless a key map gave bytes the event is ignored and
    // reaches the window's menus.
    if (!bytes && !altOnly)
        bytes = typedBytes(event->text());
    // No bytes and empty bytes both end in ignoring the event.
    if (!bytes)
        bytes = QByteArray();
    if (bytes->isEmpty()) {
        event->ignore();
        return;
    }
    send(*bytes);
}

QByteArray Terminal::typedBytes(const QString &text)
{
    QByteArray bytes;
    // AnsiBbs turns non-ASCII characters into CP437 bytes; other emulations take characters up to
    // 0xFF as single bytes.
    const bool cp437 = session_.termemu().emulation() == Termemu::AnsiBbs;
    for (const QChar c : text) {
        int byte = -1;
        if (c.unicode() < 0x80) {
            byte = c.unicode();
        } else if (cp437) {
            const char32_t *table = cp437Table();
            // Reverse lookup over the upper half of the table; the first match wins and a
            // character with no match is dropped.
            for (int i = 0x80; i < 0x100 && byte < 0; ++i) {
                if (table[i] == c.unicode())
                    byte = i;
            }
        } else if (c.unicode() <= 0xFF) {
            byte = c.unicode();
        }
        // typedFilter_, when set, can drop individual bytes.
        if (byte < 0 || (typedFilter_ && !typedFilter_(char(byte))))
            continue;
        bytes.append(char(byte));
    }
    return bytes;
}

void Terminal::send(const QByteArray &bytes)
{
    // Typing while scrolled back returns the view to the live page first.
    if (offset_ > 0)
        scrollView(-offset_);
    session_.send(bytes);
}

void Terminal::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const TerminalPainter terminalPainter{
        screen(), selection_, font_, cell_, firstVisibleLine(), pageHeight(), blinkOn_, hasFocus()};
    terminalPainter.paint(painter, event->rect());
}

void Terminal::resizeEvent(QResizeEvent *)
{
    // The bar is always placed on the right edge, even while hidden, so showing it needs no new
    // layout.
    const int width = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(this->width() - width, 0, width, height());
}

TextPoint Terminal::pointAt(const QPoint &position) const
{
    const int row = qBound(0, position.y() / cell_.height(), pageHeight() - 1);
    // Columns round to the nearest cell boundary and may equal columns(), marking the end of a
    // line. Example: cell width 8, x 13 gives (13+4)/8 = 2.
    const int column = qBound(0, (position.x() + cell_.width() / 2) / cell_.width(), columns());
    return {firstVisibleLine() + row, column};
}

void Terminal::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    selection_.start(pointAt(event->position().toPoint()));
    selecting_ = true;
    update();
}

void Terminal::mouseMoveEvent(QMouseEvent *event)
{
    if (!selecting_)
        return;
    // Dragging past the top or bottom scrolls the buffer into view.
    if (event->position().y() < 0)
        scrollView(1);
    else if (event->position().y() >= pageHeight() * cell_.height())
        scrollView(-1);
    selection_.extend(pointAt(event->position().toPoint()));
    update();
}

void Terminal::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && selecting_) {
        selection_.extend(pointAt(event->position().toPoint()));
        selecting_ = false;
        update();
    }
    // Emitted for every button, after any selection has been finished.
    emit mouseReleased(event->button(), event->position().toPoint());
}

void Terminal::wheelEvent(QWheelEvent *event)
{
    // A standard notch of 120 gives 3 lines; deltas under 40, as small touchpad steps, are
    // dropped. Upward turns scroll back into history.
    const int steps = event->angleDelta().y() / 40; // three lines a notch
    if (steps)
        scrollView(steps);
}
