// Files derived from a recording, the import queue's entry points, and the hooks
// through which the recorder and the jobs reach the model.

#include "app/model/AppModel.h"

#include "ai/ProviderStore.h"
#include "base/FileNames.h"
#include "core/AppLog.h"

#include "library/SessionStore.h"
#include "report/ReportCoding.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

// Keeps the files made from a recording in step with its record, and fills the import queue.
// refreshOutputs is the centre of the first part: for a ready recording that is not being recorded
// it brings the video's name, the notes copy and the report page up to date, for one id, for the
// whole library, or in small batches between event loop turns. Files and links become import items
// that share one path into the queue and one worker. Much of the work goes to services that
// receive the model itself.
void AppModel::refreshOutputs(const QString& id)
{
    if (!SessionStore::isValidId(id) || recorder_->isRecording(id))
        return;
    const auto meta = store_.meta(id);
    if (!meta || meta->state != SessionMeta::State::ready)
        return;
    std::optional<QString> text;
    if (store_.videoURL(id))
        text = subtitles(id, false, false);
    store_.renameVideo(*meta, text);
    updateNotesCopy(*meta);
    // Only a page that already exists is considered, and it is written again only if its file name
    // no longer fits the record, as after a rename. Changed content goes through
    // refreshReportPage.
    if (const auto page = store_.reportPageURL(id);
        page && QFileInfo(*page).fileName() != FileNames::fitted(meta->exportBaseName(), u".html"_s))
        writeReportPage(id);
}

void AppModel::refreshAllOutputs()
{
    for (const SessionMeta& meta : store_.all())
        refreshOutputs(meta.id);
}

void AppModel::refreshOutputsInTurns(QStringList ids)
{
    static constexpr qsizetype perTurn = 16;  // about a millisecond and a half of file checks
    // The first turn too from the event loop: the library's arrival, which asks for these, is a turn of
    // its own, and the window answers its input (and the window manager's pings) between turns.
    QTimer::singleShot(0, this, [this, ids = std::move(ids)] {
        for (qsizetype i = 0; i < std::min(perTurn, ids.size()); ++i)
            refreshOutputs(ids[i]);
        // The rest is queued as a new turn: 40 ids are handled as 16, 16 and 8.
        if (ids.size() > perTurn)
            refreshOutputsInTurns(ids.mid(perTurn));
    });
}

std::optional<QString> AppModel::subtitles(const QString& id, bool vtt, bool bilingual)
{
    return services_.exchange->subtitles(*this, id, vtt, bilingual);
}

void AppModel::updateNotesCopy(const SessionMeta& meta) { services_.exchange->updateNotesCopy(*this, meta); }

std::optional<QString> AppModel::writeReportPage(const QString& id)
{
    // A failure is logged and ends here, so a page that cannot be written does not stop a refresh
    // of the whole library.
    try {
        return services_.exchange->writeReportPage(*this, id);
    } catch (const std::exception& e) {
        AppLog::error(u"report file: "_s + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

void AppModel::refreshReportPage(const QString& id) { services_.summaries->refreshReportPage(*this, id); }

std::optional<Report> AppModel::currentReport(const QString& id) const
{
    if (!SessionStore::isValidId(id))
        return std::nullopt;
    auto report = store_.report(id);
    const auto summary = store_.summary(id);
    // The digest ties a report to the exact summary it was made from; once the summary's text
    // changes, the report no longer counts as current.
    if (!report || !summary || report->summaryDigest != contentDigest(*summary))
        return std::nullopt;
    return report;
}

void AppModel::enqueueImports(const QList<QUrl>& files, bool demo)
{
    if (files.isEmpty())
        return;
    std::vector<ImportItem> items;
    for (const QUrl& file : files)
        items.emplace_back(QUuid::createUuid(), ImportItem::Origin{ImportItem::Origin::Kind::file, file},
                           services_.exchange->mediaTitle(file));
    addImportItems(std::move(items), demo);
}

void AppModel::enqueueLinks(const QList<QUrl>& links)
{
    if (links.isEmpty())
        return;
    std::vector<ImportItem> items;
    for (const QUrl& link : links)
        items.emplace_back(QUuid::createUuid(), ImportItem::Origin{ImportItem::Origin::Kind::link, link});
    addImportItems(std::move(items), false);
}

void AppModel::addImportItems(std::vector<ImportItem> items, bool demo)
{
    const QString locale = RecordingPrefs::locale();
    const QString outline = RecordingPrefs::pendingOutline().value_or(QString());
    if (!outline.isEmpty())
        RecordingPrefs::setPendingOutline(QString());  // used once
    // The changes are made on a copy and handed over once, so setImports sees the complete batch.
    ImportQueue queue = imports_;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].locale = locale;
        // The pending outline belongs to the first item alone: with three files, the second and
        // third get an empty one.
        items[i].outline = i == 0 ? outline : QString();
        queue.append(items[i]);
    }
    setImports(queue);
    // A worker that is already running is left alone, so `demo` matters only when this call starts
    // one.
    if (!importWorker_)
        services_.exchange->startImportWorker(*this, demo);
}

void AppModel::cancelImport(const QUuid& id) { services_.exchange->cancelImport(*this, id); }

void AppModel::dismissImport(const QUuid& id)
{
    const auto entry = imports_.item(id);
    // Only a failed entry can be dismissed; one still waiting or running is ended through
    // cancelImport.
    if (!entry || !entry->isFailed())
        return;
    ImportQueue queue = imports_;
    queue.remove(id);
    setImports(queue);
}

// The same two conditions under which processImported writes a summary for a recording that has a
// transcript.
bool AppModel::importSummarizes() const { return providers().active().has_value() && RecordingPrefs::autoSummarize(); }

void AppModel::runAskAllCheck(const QString& path) { services_.ask->runAskAllCheck(*this, path); }
