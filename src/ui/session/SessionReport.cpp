/*
 * Turns what the model knows about one recording's web report into the few values its page binds
 * to. refresh() takes the report, the summary and the pending corrections; refreshJobs() combines
 * those with the job and error tables, so it has to run after refresh() to see new file state. The
 * actions only forward to the model or change the set of unticked corrections, and a single
 * changed signal covers the notifying properties.
 */
#include "ui/session/SessionReport.h"

#include "app/model/AppModel.h"
#include "app/model/Processing.h"
#include "library/SessionStore.h"
#include "ui/session/SessionPane.h"
#include "base/RowListModel.h"

using namespace Qt::StringLiterals;

SessionReport::SessionReport(SessionPane& page)
    : QObject(&page), page_(page), corrections_(new RowListModel({"wrong", "right", "ticked"}, this))
{
}

QStringList SessionReport::steps() const { return Processing::reportSteps(); }

QString SessionReport::compactLine() const { return tr("报告：") + detail_; }

QString SessionReport::correctionsTitle() const
{
    return tr("网页报告里改正了 %n 处转写错的词", nullptr, int(pending_.size()));
}

// False once everything is unticked: with three pending, two skipped gives 3 > 2 and three skipped
// gives 3 > 3.
bool SessionReport::canAddCorrections() const { return qsizetype(pending_.size()) > skipped_.size(); }

void SessionReport::generate() { page_.model().generateReport(page_.id(), false, false); }

void SessionReport::toggleCorrection(const QString& wrong)
{
    // The set holds the exceptions, so a correction nobody touched counts as ticked.
    if (skipped_.contains(wrong))
        skipped_.remove(wrong);
    else
        skipped_.insert(wrong);
    showCorrections();
    emit changed();
}

void SessionReport::addCorrections()
{
    QSet<QString> ticked;
    for (const auto& [wrong, right] : pending_)
        if (!skipped_.contains(wrong))
            ticked.insert(wrong);
    // With nothing ticked the model is not called, so the pending corrections stay as they are.
    if (ticked.isEmpty())
        return;
    page_.model().applyCorrections(page_.id(), ticked);
}

void SessionReport::dismissCorrections() { page_.model().dismissCorrections(page_.id()); }

void SessionReport::showCorrections()
{
    std::vector<QVariantMap> rows;
    for (const auto& [wrong, right] : pending_)
        rows.push_back({{u"wrong"_s, wrong}, {u"right"_s, right}, {u"ticked"_s, !skipped_.contains(wrong)}});
    corrections_->setRows(std::move(rows));
}

void SessionReport::refresh()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    hasReport_ = model.hasReport(id);
    hasSummary_ = model.store().summary(id).has_value();
    current_ = hasReport_ && model.currentReport(id).has_value();
    std::vector<std::pair<QString, QString>> pending;
    for (const ReportCorrection& c : model.pendingCorrections(id))
        pending.emplace_back(c.wrong, c.right);
    // The same list read again leaves skipped_ alone, so ticks the user has changed survive a
    // repeated refresh.
    if (pending != pending_) {
        // A new card: everything ticked again.
        pending_ = std::move(pending);
        skipped_.clear();
        showCorrections();
        emit changed();
    }
}

void SessionReport::refreshJobs()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    const auto job = model.jobs().constFind(id);
    // A job entry whose status is still empty does not count as running here, so it does not hide
    // the card.
    const bool summaryRunning = job != model.jobs().constEnd() && !job->status.isEmpty();
    const auto reportJob = model.reportJobs().constFind(id);
    const bool reportRunning = reportJob != model.reportJobs().constEnd();

    const bool card = page_.online() && !hasReport_ && hasSummary_ && !summaryRunning && !reportRunning;
    QString status = u"none"_s;
    QString detail;
    QString error;
    // One status wins, in this order: a running job, the last failure, pending corrections. A
    // failure left over from an earlier attempt stays hidden while a new job runs.
    if (reportRunning) {
        status = u"progress"_s;
        detail = *reportJob;
    } else if (const auto failed = model.reportErrors().constFind(id); failed != model.reportErrors().constEnd()) {
        status = u"error"_s;
        error = tr("网页报告没有整理成：") + *failed;
    } else if (!pending_.empty()) {
        status = u"corrections"_s;
    }
    const int step = reportRunning ? Processing::reportStep(detail) : 0;
    const bool stale = page_.showsReport() && !current_;
    // Everything shown is compared before anything is assigned, so repeated calls with the same
    // state emit nothing.
    if (card == cardShown_ && status == status_ && detail == detail_ && error == errorText_ && step == step_
        && stale == staleShown_)
        return;
    cardShown_ = card;
    status_ = status;
    detail_ = detail;
    errorText_ = error;
    step_ = step;
    staleShown_ = stale;
    emit changed();
}
