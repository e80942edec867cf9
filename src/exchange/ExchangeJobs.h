#pragma once

#include "app/model/AppServices.h"

// The app core's hooks of import, export and sharing, plugged in by the program.
class ExchangeJobs : public ExchangeService {
public:
    std::optional<QString> subtitles(AppModel& model, const QString& id, bool vtt, bool bilingual) override;
    void updateNotesCopy(AppModel& model, const SessionMeta& meta) override;
    void startImportWorker(AppModel& model, bool demo) override;
};
