// Putting recordings into series, renaming a series, and showing a recording's files.

#include "app/model/AppModel.h"

#include "library/SeriesGroups.h"
#include "library/SeriesStore.h"
#include "library/SessionStore.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

// Keeps a recording's series as a name in its metadata and moves a whole series to another name. A
// series has no record of its own here: it is the group of sessions that carry the name, so a
// rename rewrites their metadata and then the files kept under the name in the Series folder.
// Those files are merged before SeriesStore::rename() runs, because the merge reads both names. A
// change that goes through ends with reloaded sessions and a raised revision, even if a save
// failed.
std::vector<SessionMeta> AppModel::sessionsInSeries(const QString& name) const
{
    for (const SeriesGroups::Group& group : SeriesGroups::groups(sessions_))
        if (group.name == name)
            return group.sessions;
    return {};
}

void AppModel::setSeries(const std::optional<QString>& name, const QString& id)
{
    auto meta = SessionStore::isValidId(id) ? store_.meta(id) : std::nullopt;
    if (!meta)
        return;
    meta->series = SeriesGroups::normalizedName(name);
    try {
        store_.save(*meta);
    } catch (const SessionStoreError&) {
        // The list below shows the record as it is on disk.
    }
    reloadSessions();
    raiseRevision();
}

std::optional<QString> AppModel::renameSeries(const QString& oldName, const QString& newName)
{
    const auto name = SeriesGroups::normalizedName(newName);
    // A name that normalizes to nothing or to the old one returns nullopt with nothing touched;
    // otherwise the caller gets the normalized name, which may differ from what was typed.
    if (!name || *name == oldName)
        return std::nullopt;
    for (SessionMeta meta : store_.all()) {
        if (meta.series != oldName)
            continue;
        meta.series = *name;
        try {
            store_.save(meta);
        } catch (const SessionStoreError&) {
            // This one keeps the old name; the others still move.
        }
    }
    mergeSeriesFiles(oldName, *name, dataRoot() + u"/Series"_s);
    SeriesStore::rename(oldName, *name, dataRoot() + u"/Series"_s);
    // The route holds the series by name, so an open page has to follow or it would go on asking
    // for the old one.
    if (route_ == Route::series(oldName))
        setRoute(Route::series(*name));
    reloadSessions();
    raiseRevision();
    return name;
}

void AppModel::mergeSeriesFiles(const QString& from, const QString& to, const QString& folder)
{
    // Where both series have a file, the one of the old name joins the new one's
    // and goes; a file only the old name has is moved by SeriesStore::rename().
    auto history = SeriesStore::askHistory(to, folder);
    const auto moving = SeriesStore::askHistory(from, folder);
    const auto oldHistory = SeriesStore::askHistoryPath(from, folder);
    if (!history.empty() && !moving.empty() && oldHistory) {
        history.insert(history.end(), moving.begin(), moving.end());
        // Stable, so entries with the same askedAt stay in insertion order, those of the new name
        // first.
        std::stable_sort(history.begin(), history.end(),
                         [](const AskEntry& a, const AskEntry& b) { return a.askedAt < b.askedAt; });
        SeriesStore::saveAskHistory(history, to, folder);
        // The old file goes only after the joined history has been read back in full: 3 entries
        // plus 2 moved ones must come back as 5, or both files stay.
        if (SeriesStore::askHistory(to, folder).size() == history.size())
            QFile::remove(*oldHistory);
    }
    const auto summary = SeriesStore::summary(to, folder);
    const auto movingSummary = SeriesStore::summary(from, folder);
    const auto oldSummary = SeriesStore::summaryPath(from, folder);
    // saveSummary() stands last, so it runs only when both summaries exist, and the old file is
    // removed only once it has returned true.
    if (summary && movingSummary && oldSummary
        && SeriesStore::saveSummary(*summary + u"\n\n---\n\n"_s + *movingSummary, to, folder))
        QFile::remove(*oldSummary);
}

std::optional<SummaryJob> AppModel::seriesSummaryJob(const QString& name) const
{
    const auto it = jobs_.constFind(seriesKey(name));
    return it == jobs_.constEnd() ? std::nullopt : std::optional(*it);
}

std::optional<QString> AppModel::seriesSummaryError(const QString& name) const
{
    const auto it = summaryErrors().constFind(seriesKey(name));
    return it == summaryErrors().constEnd() ? std::nullopt : std::optional(*it);
}

void AppModel::revealInFinder(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return;
    // A recording without a video shows its folder instead.
    services_.desktop->reveal(store_.videoURL(id).value_or(store_.folder(id)));
}
