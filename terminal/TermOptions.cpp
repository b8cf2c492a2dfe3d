/*
 * Reads and writes the terminal's font, colours, emulation, page size and session flags as one
 * value through SettingsStore. load repairs colour indexes and page sizes that are out of range.
 * save stores the character set through effectiveCharset, so a Terminal font is written with a
 * fixed value whatever fontCharset holds.
 */
#include "terminal/TermOptions.h"

#include "base/settings/SettingsStore.h"

int TermOptions::effectiveCharset() const
{
    // The font name is matched without regard to case, so "terminal" also gets the fixed value of
    // 255.
    return fontName.compare(QLatin1String("Terminal"), Qt::CaseInsensitive) == 0 ? 255 : fontCharset;
}

TermOptions TermOptions::load(SettingsStore &store)
{
    TermOptions options;
    options.fontName = store.read(Setting::TFontName);
    options.fontCharset = store.read(Setting::TFontChar);
    options.fontSize = store.read(Setting::TFontSize);
    options.fontHeight = store.read(Setting::TFontHeight);
    options.bold = store.read(Setting::TFontBold);
    options.italic = store.read(Setting::TFontItalic);
    // Colour indexes are clamped to 0–15: a stored 20 loads as 15, and -3 loads as 0.
    options.foreground = qBound(0, store.read(Setting::TFontColor), 15);
    options.background = qBound(0, store.read(Setting::BColor), 15);
    options.ignoreBackground = store.read(Setting::IgnoreBC);
    options.termEmu = store.read(Setting::TermEmu);
    options.doorway = store.read(Setting::Doorway);
    options.confirmHangup = store.read(Setting::ConfirmH);
    options.exitOnDisconnect = store.read(Setting::Exitondis);
    const int rows = store.read(Setting::Rows);
    const int columns = store.read(Setting::Cols);
    // Counts below 1 fall back to the default page size; there is no upper bound here.
    options.rows = rows < 1 ? defaultRows : rows;
    options.columns = columns < 1 ? defaultColumns : columns;
    return options;
}

void TermOptions::save(SettingsStore &store) const
{
    store.write(Setting::TFontName, fontName);
    store.write(Setting::TFontChar, effectiveCharset());
    store.write(Setting::TFontSize, fontSize);
    store.write(Setting::TFontHeight, fontHeight);
    store.write(Setting::TFontBold, bold);
    store.write(Setting::TFontItalic, italic);
    store.write(Setting::TFontColor, foreground);
    store.write(Setting::BColor, background);
    store.write(Setting::IgnoreBC, ignoreBackground);
    store.write(Setting::TermEmu, termEmu);
    store.write(Setting::Rows, rows);
    store.write(Setting::Cols, columns);
    store.write(Setting::Doorway, doorway);
    store.write(Setting::ConfirmH, confirmHangup);
    store.write(Setting::Exitondis, exitOnDisconnect);
}
