#pragma once

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

// A menu entry, menu or tool button of the window by its object name, for
// tests that go through the window's layout or take the names from a table.
inline QAction *windowEntry(const QWidget &window, const QString &name)
{
    return window.findChild<QAction *>(name);
}

inline QMenu *windowMenu(const QWidget &window, const QString &name)
{
    return window.findChild<QMenu *>(name);
}

inline QToolButton *windowButton(const QWidget &window, const QString &name)
{
    return window.findChild<QToolButton *>(name);
}
