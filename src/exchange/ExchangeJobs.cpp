#include "exchange/ExchangeJobs.h"

#include "exchange/Exports.h"
#include "exchange/ImportWorker.h"
#include "exchange/NotesFolder.h"

std::optional<QString> ExchangeJobs::subtitles(AppModel& model, const QString& id, bool vtt, bool bilingual)
{
    return Exports::subtitles(model, id, vtt, bilingual);
}

void ExchangeJobs::updateNotesCopy(AppModel& model, const SessionMeta& meta)
{
    NotesFolder::copyToNotes(model, meta);
}

void ExchangeJobs::startImportWorker(AppModel& model, bool)
{
    ImportWorker::start(model);
}
