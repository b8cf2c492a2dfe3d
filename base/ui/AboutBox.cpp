/*
 * Builds the about dialog. It shows the application's window icon at 48 by 48 pixels, or the
 * style's computer icon when none is set, beside a word-wrapped rich-text label. The label gives
 * the title, the version and a short description. An OK button accepts the dialog.
 */
#include "base/ui/AboutBox.h"

#include "base/Version.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About ") + Tarnex::applicationTitle());
    auto *icon = new QLabel(this);
    // QApplication::windowIcon() is null until something sets it, so the fallback keeps the icon
    // label from staying empty.
    const QIcon appIcon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                              : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(48, 48));
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("aboutText"));
    // The heading is fixed text; only the version paragraph comes from Tarnex::versionText, read
    // as Latin-1.
    text->setText(QStringLiteral("<h3>Tarnex 7.0</h3><p>Version %1</p>"
                                 "<p>A communications terminal for serial lines and telnet hosts, "
                                 "with ANSI, VT52, VT100 and VT220 terminal emulation.</p>")
                      .arg(QString::fromLatin1(Tarnex::versionText)));
    text->setWordWrap(true);
    auto *row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    // Stretch 1 gives the text all the spare width for wrapping, while the icon keeps its own size
    // at the top.
    row->addWidget(text, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}
