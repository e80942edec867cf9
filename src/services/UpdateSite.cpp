/*
 * Builds the update site's addresses and a support mail link from two settings, looked up again on
 * each call. The fixed paths are appended to whatever base() accepts, and a stored value that
 * fails its test gives way to the built-in default. The mail link takes its address through
 * supportAddress() and is the one result that can be absent.
 */
#include "services/UpdateSite.h"

#include "base/Settings.h"

using namespace Qt::StringLiterals;

namespace UpdateSite {

namespace {

QUrl withPath(const QString& path)
{
    QUrl url = base();
    QString basePath = url.path();
    // A stored path may end in slashes: "/app//" is cut to "/app", so the download page becomes
    // "/app/download" without a doubled slash.
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

}  // namespace

QUrl base()
{
    if (const auto stored = Settings::standard().string(baseKey)) {
        const QUrl url(*stored, QUrl::StrictMode);
        // A query or fragment is refused because withPath() changes the path alone and would leave
        // either one trailing after it.
        if (url.isValid() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s) && !url.host().isEmpty()
            && !url.hasQuery() && !url.hasFragment())
            return url;
    }
    return QUrl(defaultBase);
}

QUrl feed() { return withPath(u"/download/latest.json"_s); }
QUrl downloadPage() { return withPath(u"/download"_s); }
QUrl releaseNotes() { return withPath(u"/changelog"_s); }

QString supportAddress()
{
    const auto stored = Settings::standard().string(supportKey);
    return stored && stored->contains(u'@') ? *stored : defaultSupport;
}

}  // namespace UpdateSite

namespace SupportMail {

std::optional<QUrl> url(const QString& version, const QString& system)
{
    const QString subject = u"Orlatch "_s + version;
    const QString body = u"\n\n\n—\nOrlatch "_s + version + u'\n' + system + u'\n';
    // Every part is encoded, so nothing in the address or the texts can add fields to the mail.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(UpdateSite::supportAddress(), "@")
                               + "?subject=" + QUrl::toPercentEncoding(subject)
                               + "&body=" + QUrl::toPercentEncoding(body);
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

}  // namespace SupportMail
