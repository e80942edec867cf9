/*
 * Decides by address alone, keeping no state, whether something belongs to a recording's folder.
 */
#include "ui/session/ReportRequests.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ReportRequests {

namespace {

QString insideFolder(const QUrl& url, const QString& folder)
{
    if (!url.isLocalFile() || folder.isEmpty())
        return {};
    // Canonical paths resolve links and "..", and are empty for a missing file. The added slash
    // keeps "/rec/ab/x" from passing as inside "/rec/a".
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty() || root.isEmpty() || !path.startsWith(root + u'/'))
        return {};
    return path;
}

}  // namespace

bool allows(const QUrl& url, const QString& folder)
{
    const QString scheme = url.scheme();
    if (scheme == u"data"_s || scheme == u"blob"_s || url.toString() == u"about:blank"_s)
        return true;
    return !insideFolder(url, folder).isEmpty();
}

bool isRecordingFile(const QUrl& url, const QString& folder) { return !insideFolder(url, folder).isEmpty(); }

}  // namespace ReportRequests
