#include "app/ModelAIReadSource.h"

#include "app/model/AppModel.h"

ModelAIReadSource::ModelAIReadSource(AppModel& model, QObject* parent) : AIReadSource(parent), model_(model)
{
    connect(&model_, &AppModel::sessionsChanged, this, &AIReadSource::changed);
    connect(&model_, &AppModel::revisionChanged, this, &AIReadSource::changed);
    connect(&model_, &AppModel::replacementRulesChanged, this, &AIReadSource::changed);
}

ModelAIReadSource& ModelAIReadSource::shared()
{
    static auto* source = new ModelAIReadSource(AppModel::shared());
    return *source;
}

const SessionStore& ModelAIReadSource::store() const { return model_.store(); }

QString ModelAIReadSource::libraryRoot() const { return model_.dataRoot(); }

std::vector<SessionMeta> ModelAIReadSource::sessions() const { return model_.sessions(); }

std::vector<TranscriptParagraph> ModelAIReadSource::readableParagraphs(const QString& id) const
{
    return model_.readableParagraphs(id);
}

std::optional<SpeakerFile> ModelAIReadSource::speakerFile(const QString& id) const { return model_.speakerFile(id); }
