#pragma once

#include <QString>

// The desktop portal's names on the session bus, shared by the screenshot and the shortcut.
namespace glyphwell {

inline const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString PortalObject = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace glyphwell
