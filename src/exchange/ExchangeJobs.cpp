#include "exchange/ExchangeJobs.h"

#include "exchange/Exports.h"
#include "exchange/ImportWorker.h"
#include "exchange/NotesFolder.h"
#include "exchange/ShareCenter.h"

std::optional<QString> ExchangeJobs::subtitles(AppModel& model, const QString& id, bool vtt, bool bilingual)
{
    return Exports::subtitles(model, id, vtt, bilingual);
}

void ExchangeJobs::updateNotesCopy(AppModel& model, const SessionMeta& meta)
{
    NotesFolder::copyToNotes(model, meta);
}

std::optional<QString> ExchangeJobs::writeReportPage(AppModel& model, const QString& id)
{
    auto written = ExchangeService::writeReportPage(model, id);
    if (written && share_)
        if (ShareCenter* center = share_())
            center->reportChanged(id);
    return written;
}

void ExchangeJobs::startImportWorker(AppModel& model, bool)
{
    ImportWorker::start(model, ask_);
}

void ExchangeJobs::cancelImport(AppModel& model, const QUuid& id)
{
    ImportWorker::cancel(model, id);
}
