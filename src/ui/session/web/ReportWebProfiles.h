#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <QQuickWebEngineProfile>

// The web profiles of the recordings' report pages: one per page, private to it, nothing
// kept on disk, every request outside the recording's folder refused, our own link schemes
// loading nothing. Qt WebEngine comes with this module, which the app loads only when a
// report is first shown; the engine's start-up settings are made before its first profile.
class ReportWebProfiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ReportWebProfiles(QObject* parent = nullptr);

    // A new profile for the page of the recording in `folder`, owned by `owner` (the view).
    Q_INVOKABLE QQuickWebEngineProfile* profile(const QString& folder, QObject* owner);
};
