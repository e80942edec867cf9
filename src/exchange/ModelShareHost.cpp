/*
 * Answers the share client from the model's store and report jobs. Where a method reads the store
 * by recording id, it checks the id first and answers with an empty or false value when it is
 * invalid. startReport only sets the work going: the caller watches reportRunning, then asks
 * reportReadable and reportError how it ended.
 */
#include "exchange/ModelShareHost.h"

#include "app/model/AppModel.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "report/ReportHTML.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

SessionStore& ModelShareHost::store() { return model_.store(); }

std::optional<QString> ModelShareHost::sharedPage(const QString& id, const QString& site,
                                                  const std::optional<QString>& pageAddress)
{
    if (!SessionStore::isValidId(id))
        return std::nullopt;
    const auto report = model_.store().report(id);
    if (!report)
        return std::nullopt;
    return ReportHTML::page(*report, {}, {}, ReportShare{site, pageAddress});
}

bool ModelShareHost::reportIsChinese(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return false;
    const auto report = model_.store().report(id);
    // A report that cannot be read counts as not Chinese.
    return report && !report->isNonChinese();
}

QString ModelShareHost::reportStamp(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return {};
    const QFileInfo file(model_.store().file(u"report.json"_s, id));
    if (!file.exists())
        return u"-"_s;
    // A saved report or a new style version changes this text, which tells ShareCenter::isStale to
    // render the page again. Comparing it needs only the file's facts, not the report's content.
    return QString::number(file.lastModified().toMSecsSinceEpoch()) + u':' + QString::number(file.size()) + u':' +
           ReportHTML::styleVersion;
}

bool ModelShareHost::reportReadable(const QString& id)
{
    return SessionStore::isValidId(id) && model_.store().report(id).has_value();
}

void ModelShareHost::startReport(const QString& id) { model_.generateReport(id, false, false); }

bool ModelShareHost::reportRunning(const QString& id) { return model_.reportJobs().contains(id); }

std::optional<QString> ModelShareHost::reportError(const QString& id)
{
    if (const auto it = model_.reportErrors().constFind(id); it != model_.reportErrors().constEnd())
        return *it;
    return std::nullopt;
}

void ModelShareHost::log(const QString& line) { AppLog::info(line); }
