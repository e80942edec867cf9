// The stored web report as the recording page shows it: whether there is one, the
// page file the report view loads and its change stamp, and the spelling
// corrections the report offers as replacement rules.

#include "app/model/AppModel.h"

#include "library/ReportPage.h"
#include "library/SessionStore.h"
#include "vocabulary/ReplacementRules.h"

#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The shortest decimal that reads back to the same number, with at least one digit
// after the point: 1735689600.0, 1735689600.25.
QString stampNumber(double seconds)
{
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

}  // namespace

bool AppModel::hasReport(const QString& id) const
{
    return SessionStore::isValidId(id) && store_.report(id).has_value();
}

std::optional<QString> AppModel::reportPage(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return std::nullopt;
    if (const auto page = store_.reportPageURL(id); page && hasCurrentReportStyle(*page))
        return page;
    if (const auto written = writeReportPage(id))
        return written;
    // An outdated page still shows rather than none.
    return store_.reportPageURL(id);
}

QString AppModel::reportStamp(const QString& id) const
{
    double created = 0;
    double modified = 0;
    if (SessionStore::isValidId(id)) {
        if (const auto report = store_.report(id); report && report->createdAt.isValid())
            created = double(report->createdAt.toMSecsSinceEpoch()) / 1000;
        if (const auto page = store_.reportPageURL(id)) {
            const QDateTime at = QFileInfo(*page).lastModified();
            if (at.isValid())
                modified = double(at.toMSecsSinceEpoch()) / 1000;
        }
    }
    return stampNumber(created) + u'-' + stampNumber(modified);
}

std::vector<ReportCorrection> AppModel::pendingCorrections(const QString& id) const
{
    if (!SessionStore::isValidId(id))
        return {};
    const auto report = store_.report(id);
    if (!report || report->correctionsHandled == true)
        return {};
    QSet<QString> known;
    for (const ReplacementRule& rule : replacementRules_)
        for (const QString& find : rule.find)
            known.insert(find.toLower());
    std::vector<ReportCorrection> pending;
    for (const ReportCorrection& correction : report->usableCorrections())
        if (!known.contains(correction.wrong.toLower()))
            pending.push_back(correction);
    return pending;
}

void AppModel::applyCorrections(const QString& id, const std::optional<QSet<QString>>& selected)
{
    if (!SessionStore::isValidId(id))
        return;
    for (const ReportCorrection& correction : pendingCorrections(id)) {
        if (selected && !selected->contains(correction.wrong))
            continue;
        assignReplacementRules(ReplacementRules::adding(correction.wrong, correction.right, replacementRules_));
        addVocabulary({correction.right}, VocabularySource::report);
    }
    ReplacementRules::save(replacementRules_, ReplacementRules::fileURL(dataRoot()));
    dismissCorrections(id);
    refreshAllOutputs();
    reloadSessions();
    raiseRevision();
}

void AppModel::dismissCorrections(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return;
    auto report = store_.report(id);
    if (!report)
        return;
    report->correctionsHandled = true;
    try {
        store_.saveReport(*report, id);
    } catch (const SessionStoreError&) {
        // The card offers the corrections again next time; nothing else is lost.
    }
    reloadSessions();
    raiseRevision();
}
