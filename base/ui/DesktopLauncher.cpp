/*
 * Hands the URL to QDesktopServices and reports whether it opened.
 */
#include "base/ui/DesktopLauncher.h"

#include <QDesktopServices>

bool DesktopLauncher::open(const QUrl &document)
{
    return QDesktopServices::openUrl(document);
}
