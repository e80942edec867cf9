// Asking one recording or a series: the model's operations, whose answer runs the
// ask subsystem plugs in through AppServices.

#include "app/model/AppModel.h"

#include "library/SeriesStore.h"
#include "library/SessionStore.h"
#include "library/TranscriptEdits.h"

// Forwards questions about one recording, a series or everything to the ask service, passing the
// model itself along. Clearing the history of one recording or series is done here instead: save
// an empty history, drop the ask error, then raise the revision.
void AppModel::ask(const QString& question, const QString& id) { services_.ask->ask(*this, question, id); }

void AppModel::askSeries(const QString& name, const QString& question)
{
    services_.ask->askSeries(*this, name, question);
}

void AppModel::askAll(const QString& question) { services_.ask->askAll(*this, question); }

QCoro::Task<> AppModel::prepareAskIndex() { return services_.ask->prepareAskIndex(*this); }

void AppModel::clearAskAll() { services_.ask->clearAskAll(*this); }

void AppModel::deleteAskAllEntry(const AskAllEntry& entry) { services_.ask->deleteAskAllEntry(*this, entry); }

void AppModel::deepRead(const AskAllEntry& entry) { services_.ask->deepRead(*this, entry); }

void AppModel::clearAsks(const QString& id)
{
    store_.saveAskHistory({}, id);
    setError(ErrorMap::ask, id, std::nullopt);
    raiseRevision();
}

void AppModel::clearSeriesAsks(const QString& name)
{
    SeriesStore::saveAskHistory({}, name);
    // Series errors are filed under seriesKey(name), not the bare name used for the history.
    setError(ErrorMap::ask, seriesKey(name), std::nullopt);
    raiseRevision();
}

std::optional<SummaryJob> AppModel::seriesAskJob(const QString& name) const { return seriesJobEntry(name, askJobs_); }

int AppModel::handEditCount(const QString& id) const
{
    // Counts what effective() leaves of the stored edits, not the raw list; an invalid id gives 0
    // without reading the store.
    return SessionStore::isValidId(id) ? int(TranscriptEdits::effective(store_.edits(id)).size()) : 0;
}
