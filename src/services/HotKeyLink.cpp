/*
 * Makes links that name a hot key's role and reads the role back out of them. Both directions
 * share one key in the recording settings: url() creates it when needed, while role() only reads
 * it and so accepts no link before a key exists.
 */
#include "services/HotKeyLink.h"

#include "services/RecordingPrefs.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString keySetting = u"hotKeyLinkKey"_s;

QString installationKey()
{
    // A stored text under 32 characters counts as missing and is replaced, after which links
    // carrying the old text no longer match.
    if (const auto stored = RecordingPrefs::string(keySetting); stored && stored->size() >= 32)
        return *stored;
    // 16 random bytes give 32 hex digits, just enough for the length check above and in role().
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString made = QString::fromLatin1(bytes.toHex());
    RecordingPrefs::setString(keySetting, made);
    return made;
}

}  // namespace

namespace HotKeyLink {

QString url(const QString& role) { return u"orlatch://hotkey/"_s + role + u"?key="_s + installationKey(); }

std::optional<QString> role(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"orlatch"_s || url.host() != u"hotkey"_s)
        return std::nullopt;
    // The path starts with a slash: "/record" becomes "record". The comparison is exact, so
    // "/record/" names no role.
    const QString role = url.path().mid(1);
    if (role != u"record"_s && role != u"mark"_s && role != u"pause"_s)
        return std::nullopt;
    const auto stored = RecordingPrefs::string(keySetting);
    const QString given = QUrlQuery(url).queryItemValue(u"key"_s);
    if (!stored || stored->size() < 32 || given != *stored)
        return std::nullopt;
    return role;
}

}  // namespace HotKeyLink
