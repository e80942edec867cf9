/*
 * Sorts a link by its scheme, then passes it to the desktop or out through a signal; a time link
 * is only reported back in the returned target. C++ and QML share one instance, so links opened on
 * either side reach the same listeners.
 */
#include "ui/kit/Links.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

Links* Links::instance()
{
    static Links* links = new Links(qApp);
    return links;
}

Links* Links::create(QQmlEngine*, QJSEngine*)
{
    Links* links = instance();
    // The object is a child of qApp, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(links, QQmlEngine::CppOwnership);
    return links;
}

Links::Target Links::targetOf(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return None;
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty())
        return Desktop;
    if (scheme == u"mailto"_s && !url.path().isEmpty())
        return Desktop;
    if (scheme == u"orlatch"_s)
        return App;
    if (scheme == u"kest-seek"_s && seekSeconds(link) >= 0)
        return Seek;
    return None;
}

int Links::seekSeconds(const QString& link)
{
    const QString prefix = u"kest-seek:"_s;
    if (!link.startsWith(prefix))
        return -1;
    const QString digits = link.mid(prefix.size());
    // Nine digits at most keep toInt() in range: 999999999 still fits a 32-bit int.
    if (digits.isEmpty() || digits.size() > 9)
        return -1;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return -1;
    return digits.toInt();
}

Links::Target Links::open(const QString& link)
{
    const Target target = targetOf(link);
    if (target == Desktop)
        QDesktopServices::openUrl(QUrl(link.trimmed(), QUrl::StrictMode));
    else if (target == App)
        emit appLinkActivated(QUrl(link.trimmed(), QUrl::StrictMode));
    return target;
}
