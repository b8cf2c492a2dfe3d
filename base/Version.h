#pragma once

#include <QString>

namespace Tarnex {
inline constexpr const char *versionText = "7.0.0";
// The window's caption while no session names it, and the about box's heading.
inline QString applicationTitle()
{
    return QStringLiteral("Tarnex 7.0");
}
} // namespace Tarnex
