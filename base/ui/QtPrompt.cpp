/*
 * Implements UserPrompt with the static QMessageBox, QInputDialog and QFileDialog calls, each
 * modal to m_parent. Questions reduce to a bool. Text input becomes an optional that is empty on
 * cancel. File choices come back as a list that is empty on cancel.
 */
#include "base/ui/QtPrompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

void QtPrompt::warning(const QString &text)
{
    QMessageBox::warning(m_parent, QStringLiteral("Warning"), text, QMessageBox::Ok);
}

void QtPrompt::information(const QString &text)
{
    QMessageBox::information(m_parent, QStringLiteral("Information"), text, QMessageBox::Ok);
}

bool QtPrompt::confirm(const QString &text)
{
    // OK is the default button; Cancel or closing the box gives false.
    return QMessageBox::question(m_parent, QStringLiteral("Confirm"), text,
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

bool QtPrompt::askYesNo(const QString &text)
{
    // Unlike confirm, this uses the warning icon with Yes and No, Yes being the default.
    return QMessageBox::warning(m_parent, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::Yes)
        == QMessageBox::Yes;
}

std::optional<QString> QtPrompt::input(const QString &caption, const QString &prompt, const QString &value)
{
    bool ok = false;
    // ok is false only on cancel; an accepted empty text still returns a value.
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QStringList QtPrompt::chooseFiles(const FileRequest &request)
{
    switch (request.mode) {
    case FileRequest::Mode::Open: {
        const QString path
            = QFileDialog::getOpenFileName(m_parent, request.caption, request.folder, request.filter);
        // The single-path dialogs give an empty string on cancel, turned into an empty list so
        // every mode reports cancel the same way.
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case FileRequest::Mode::OpenMany:
        return QFileDialog::getOpenFileNames(m_parent, request.caption, request.folder, request.filter);
    case FileRequest::Mode::Save: {
        const QString path
            = QFileDialog::getSaveFileName(m_parent, request.caption, request.folder, request.filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case FileRequest::Mode::Folder: {
        // Folder mode takes no filter; request.filter is ignored.
        const QString path = QFileDialog::getExistingDirectory(m_parent, request.caption, request.folder);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    }
    // Reached only for a mode value outside the enum.
    return {};
}
