#pragma once

#include "library/SessionMeta.h"
#include "library/SpeakerFile.h"
#include "library/TranscriptParagraph.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class SessionStore;

// What the AI-read writer needs of the app's model: the store, the recordings
// newest first, each one's readable paragraphs and speaker file, and one signal
// raised whenever a recording's files, the recordings list or the replacement
// rules change. Its one implementation is the app's ModelAIReadSource, so that
// what tests check is what the app writes.
class AIReadSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const SessionStore& store() const = 0;
    // The folder that holds Sessions, replacements.json and the readiness marker.
    virtual QString libraryRoot() const = 0;
    virtual std::vector<SessionMeta> sessions() const = 0;
    virtual std::vector<TranscriptParagraph> readableParagraphs(const QString& id) const = 0;
    virtual std::optional<SpeakerFile> speakerFile(const QString& id) const = 0;

signals:
    void changed();
};
