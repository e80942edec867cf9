#pragma once

#include "aitools/AIReadSource.h"

class AppModel;

// The AI-read writer's view of the central model: the model's recordings and
// transcripts, and one change signal raised by the model's recordings list,
// its revision and its replacement rules.
class ModelAIReadSource : public AIReadSource {
    Q_OBJECT

public:
    explicit ModelAIReadSource(AppModel& model, QObject* parent = nullptr);

    const SessionStore& store() const override;
    QString libraryRoot() const override;
    std::vector<SessionMeta> sessions() const override;
    std::vector<TranscriptParagraph> readableParagraphs(const QString& id) const override;
    std::optional<SpeakerFile> speakerFile(const QString& id) const override;

    // The app's one source, over the shared model.
    static ModelAIReadSource& shared();

private:
    AppModel& model_;
};
