/*
 * Moves terminal options between a TermOptions value and the live Terminal. termOptionsFont and
 * applyTermOptions push the options out to the terminal. takeFont and takeTerminalState read the
 * current state back so that it can be saved.
 */
#include "terminal/ui/TermOptionsApply.h"

#include "comms/ui/Terminal.h"

#include <QFontInfo>

QFont termOptionsFont(const TermOptions &options)
{
    QFont font(options.fontName);
    // A point size of zero or less keeps the family's default size. A non-zero height then
    // overrides it in pixels with its sign dropped, so -16 becomes 16 pixels.
    if (options.fontSize > 0)
        font.setPointSize(options.fontSize);
    if (options.fontHeight != 0)
        font.setPixelSize(qAbs(options.fontHeight));
    font.setBold(options.bold);
    font.setItalic(options.italic);
    return font;
}

namespace {

void takeSize(TermOptions &options, const QFont &font)
{
    const QFontInfo info(font);
    options.fontSize = info.pointSize();
    // The height is stored negated, so a 16-pixel font gives -16; termOptionsFont takes the
    // absolute value back.
    options.fontHeight = -info.pixelSize();
}

} // namespace

void takeFont(TermOptions &options, const QFont &font)
{
    options.fontName = font.family();
    options.bold = font.bold();
    options.italic = font.italic();
    takeSize(options, font);
}

void applyTermOptions(const TermOptions &options, Terminal &terminal)
{
    terminal.setTerminalFont(termOptionsFont(options));
    terminal.session().termemu().setEmulation(options.termEmu);
    terminal.setDoorway(options.doorway);
    terminal.setPageSize(options.rows, options.columns);
}

void takeTerminalState(TermOptions &options, const Terminal &terminal)
{
    takeSize(options, terminal.terminalFont());
    // Font size, emulation, doorway and page size are refreshed here; the font name, colours and
    // flags stay as options_ holds them.
    options.termEmu = terminal.session().termemu().emulation();
    options.doorway = terminal.doorway();
    options.rows = terminal.visibleRows();
    options.columns = terminal.visibleColumns();
}
