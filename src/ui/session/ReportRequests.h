#pragma once

#include <QString>
#include <QUrl>

// What the recording's web report page may reach: the rules of its view model and of
// the web engine's request guard, which runs on the engine's own thread.
namespace ReportRequests {

// A request the page may make: a file inside the recording's folder (the page and
// what lies beside it), or inline data. Nothing from the network, nothing else.
bool allows(const QUrl& url, const QString& folder);
// The page, its anchors and the other files of the recording's folder.
bool isRecordingFile(const QUrl& url, const QString& folder);

}  // namespace ReportRequests
