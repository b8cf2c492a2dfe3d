#pragma once

#include "comms/terminal/TerminalSession.h"
#include "comms/terminal/TextSelection.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QScrollBar;

// The terminal window, a view of a terminal session: shows its screen and gives it what the user
// types, turned into bytes through the session's keyboard emulator.
//
// The session's changes are painted at most once per frame, so a flood never starves typing. While
// the session is inactive keys are left to the window.
class Terminal : public QWidget {
    Q_OBJECT
public:
    explicit Terminal(TerminalSession &session, QWidget *parent = nullptr);

    TerminalSession &session() { return session_; }
    const TerminalSession &session() const { return session_; }
    const ScreenModel &screen() const { return session_.screen(); }

    // Every key, Alt combinations included, goes to the line instead of the window's shortcuts.
    void setDoorway(bool on) { doorway_ = on; }
    bool doorway() const { return doorway_; }
    // While on, the scroll bar shows and the cursor and page keys move through the buffer.
    void setScrollBack(bool on);
    bool scrollBack() const { return scrollBack_; }
    // Lines the view is scrolled back from the live page.
    int scrollOffset() const { return offset_; }
    void scrollView(int lines);

    // Colours (0-15) of text written from now on.
    void setColours(int foreground, int background);
    void clearScreen();
    void clearScreenAndBuffer();
    void repaintNow();

    bool hasSelection() const { return !selection_.isEmpty(); }
    QString selectedText() const { return selection_.text(screen()); }
    void copySelection();

    // Page size; the window shows the whole page.
    void setPageSize(int rows, int columns);
    int bufferRows() const { return ScreenModel::BufferRows; }
    int pageHeight() const { return screen().rows(); }
    int columns() const { return screen().columns(); }
    int visibleRows() const { return pageHeight(); }
    int visibleColumns() const { return columns(); }

    void setTerminalFont(const QFont &font);
    QFont terminalFont() const { return font_; }
    int charWidth() const { return cell_.width(); }
    int charHeight() const { return cell_.height(); }

    QString lineText(int bufferIndex) const { return screen().lineText(bufferIndex); }
    // Buffer index of the top row shown.
    int firstVisibleLine() const { return screen().firstVisibleLine() - offset_; }

    // Sees each typed character before it is sent; returning false swallows it.
    void setTypedCharFilter(std::function<bool(char)> filter) { typedFilter_ = std::move(filter); }

    QSize sizeHint() const override;

signals:
    void mouseReleased(Qt::MouseButton button, const QPoint &position);
    // The cursor's page row and column (1-based), reported at most once per frame.
    void cursorMoved(int row, int column);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void screenChanged();
    void schedulePaint();
    void send(const QByteArray &bytes);
    QByteArray typedBytes(const QString &text);
    bool scrollKey(int key);
    TextPoint pointAt(const QPoint &position) const;
    void updateScrollBar();
    void frame();

    TerminalSession &session_;
    TextSelection selection_;
    QScrollBar *scrollBar_;
    QTimer paintTimer_;
    QTimer blinkTimer_;
    QFont font_;
    QSize cell_;
    std::function<bool(char)> typedFilter_;
    int lineCount_ = 0;
    int offset_ = 0;
    QPoint reportedCursor_;
    bool doorway_ = false;
    bool scrollBack_ = false;
    bool selecting_ = false;
    bool blinkOn_ = true;
};
