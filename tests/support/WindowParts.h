#pragma once

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

// A menu entry, menu or tool button of the window by its object name, for
// tests that go through the window's layout or take the names from a table.
inline QAction *windowEntry(const QWidget &window, const char *name)
{
    return window.findChild<QAction *>(QString::fromLatin1(name));
}

inline QMenu *windowMenu(const QWidget &window, const char *name)
{
    return window.findChild<QMenu *>(QString::fromLatin1(name));
}

inline QToolButton *windowButton(const QWidget &window, const char *name)
{
    return window.findChild<QToolButton *>(QString::fromLatin1(name));
}
