#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The maker's update site and support address. Both are settings so a build
// or a user can point them elsewhere; the site's three paths are fixed.
namespace UpdateSite {

inline const QString baseKey = QStringLiteral("updateSiteURL");
inline const QString supportKey = QStringLiteral("supportMail");
inline const QString defaultBase = QStringLiteral("https://orlatch.app");
inline const QString defaultSupport = QStringLiteral("support@orlatch.app");

// The stored base address when it is an http(s) address with a host, else the default.
QUrl base();
QUrl feed();           // base + "/download/latest.json"
QUrl downloadPage();   // base + "/download"
QUrl releaseNotes();   // base + "/changelog"
QString supportAddress();

}  // namespace UpdateSite

namespace SupportMail {

// A new mail to the support address: subject "Orlatch <version>", a body that
// leaves room to write above the version and system lines.
std::optional<QUrl> url(const QString& version, const QString& system);

}  // namespace SupportMail
