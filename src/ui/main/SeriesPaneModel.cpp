/*
 * Backs the page of one series with two kinds of data. What comes from the recordings and the
 * stored files is read by reload() into members and kept until the recordings or the revision
 * change; job status, streamed text and errors are asked of the model on each read. A question
 * passes through a short handshake: send() keeps it in sent_, and jobsMoved() releases it once its
 * job runs or an error refuses it.
 */
#include "ui/main/SeriesPaneModel.h"

#include "app/model/AppModel.h"
#include "base/ShownNames.h"
#include "core/L10n.h"
#include "library/SeriesGroups.h"
#include "library/SeriesStore.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "ui/kit/Links.h"
#include "ui/main/Alert.h"
#include "ui/main/LinkPolicy.h"
#include "ui/main/SeriesMenuModel.h"
#include "ui/main/SidebarModel.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

SeriesPaneModel::SeriesPaneModel(AppModel& model, Alert& alert, QString name, QObject* parent)
    : QObject(parent), model_(model), alert_(alert), name_(std::move(name))
{
    // The files change only with the recordings or the library's revision (every
    // write raises it); a streamed token moves a job, never a file.
    connect(&model_, &AppModel::sessionsChanged, this, &SeriesPaneModel::reload);
    connect(&model_, &AppModel::revisionChanged, this, &SeriesPaneModel::reload);
    connect(&model_, &AppModel::jobsChanged, this, &SeriesPaneModel::jobChanged);
    connect(&model_, &AppModel::askJobsChanged, this, &SeriesPaneModel::jobsMoved);
    connect(&model_, &AppModel::errorsChanged, this, [this] {
        // An error left from an earlier question is no refusal of this one.
        if (sent_)
            errorSinceSent_ = true;
        jobsMoved();
    });
    reload();
}

void SeriesPaneModel::reload()
{
    ++reads_;
    const auto sessions = model_.sessionsInSeries(name_);
    count_ = int(sessions.size());
    headItems_ = {QVariantMap{{u"symbol"_s, u"square.stack"_s}, {u"text"_s, tr("%n 场", nullptr, count_)}}};
    lessons_.clear();
    missingCount_ = 0;
    // An empty series keeps just the count item; front() below needs at least one recording.
    if (!sessions.empty()) {
        double total = 0;
        QDateTime latest = sessions.front().createdAt;
        for (const SessionMeta& meta : sessions) {
            total += meta.duration;
            // The latest date is searched for, so it does not depend on the order the recordings
            // come in.
            latest = std::max(latest, meta.createdAt);
        }
        headItems_.append(QVariantMap{{u"symbol"_s, u"clock"_s},
                                      {u"text"_s, tr("共 %1").arg(Transcript::durationText(total, L10n::isEnglish()))}});
        headItems_.append(QVariantMap{{u"symbol"_s, u"calendar"_s},
                                      {u"text"_s, tr("最近一场 %1").arg(SidebarModel::dayText(latest))}});
    }
    int number = 0;
    for (const SessionMeta& meta : sessions) {
        // A recording counts as summarized when the store has a summary for it, and this same test
        // drives both the note in its line and the count: three recordings with one lacking a
        // summary give numbers 1 to 3 and a missing count of 1.
        const bool summarized = model_.store().summary(meta.id).has_value();
        QString line = SidebarModel::dayText(meta.createdAt) + u" · "_s
                       + Transcript::durationText(meta.duration, L10n::isEnglish());
        if (!summarized) {
            line += u" · "_s + tr("还没有总结");
            ++missingCount_;
        }
        lessons_.append(QVariantMap{{u"number"_s, ++number},
                                    {u"id"_s, meta.id},
                                    {u"title"_s, meta.title},
                                    {u"oneLiner"_s, model_.oneLiner(meta.id).value_or(QString())},
                                    {u"metaLine"_s, line}});
    }
    summary_ = SeriesStore::summary(name_);
    history_.clear();
    const auto entries = SeriesStore::askHistory(name_);
    // Walked backwards, so the entry stored last is shown first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        history_.append(QVariantMap{{u"question"_s, it->question}, {u"answer"_s, it->answer}});
    emit changed();
    emit jobChanged();  // what a job may do follows the files (a series with no recording generates nothing)
    emit questionChanged();
}

QString SeriesPaneModel::key() const { return AppModel::seriesKey(name_); }

void SeriesPaneModel::setTab(const QString& tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    emit tabChanged();
}

QVariantList SeriesPaneModel::tabs() const
{
    return {QVariantMap{{u"key"_s, u"lessons"_s}, {u"label"_s, tr("录音")}},
            QVariantMap{{u"key"_s, u"summary"_s}, {u"label"_s, tr("系列总结")}},
            QVariantMap{{u"key"_s, u"ask"_s}, {u"label"_s, tr("跨场次问答")}}};
}

int SeriesPaneModel::count() const { return count_; }

QVariantList SeriesPaneModel::headItems() const { return headItems_; }

QVariantList SeriesPaneModel::lessons() const { return lessons_; }

int SeriesPaneModel::missingCount() const { return missingCount_; }

bool SeriesPaneModel::summarizingMissing() const { return model_.isSummarizingMissing(name_); }
bool SeriesPaneModel::hasSummary() const { return summary_.has_value(); }
bool SeriesPaneModel::summaryRunning() const { return model_.seriesSummaryJob(name_).has_value(); }
// Recordings that still lack a summary do not block this; only a running job or an empty series
// does.
bool SeriesPaneModel::canGenerate() const { return !summaryRunning() && count() > 0; }

// Held back while a job runs, so the error of an earlier try does not stand beside the new one's
// progress. askError() does the same.
QString SeriesPaneModel::summaryError() const
{
    return summaryRunning() ? QString() : model_.seriesSummaryError(name_).value_or(QString());
}

QString SeriesPaneModel::summaryStatus() const
{
    const auto job = model_.seriesSummaryJob(name_);
    return job ? job->status : QString();
}

QString SeriesPaneModel::summaryStream() const
{
    const auto job = model_.seriesSummaryJob(name_);
    return job ? job->text : QString();
}

QString SeriesPaneModel::summaryText() const { return summary_.value_or(QString()); }

// Setting the same text again stops here, which keeps a text field bound both ways from looping.
void SeriesPaneModel::setQuestion(const QString& question)
{
    if (question == question_)
        return;
    question_ = question;
    emit questionChanged();
}

bool SeriesPaneModel::askRunning() const { return model_.seriesAskJob(name_).has_value(); }

bool SeriesPaneModel::canAsk() const { return !askRunning() && !question_.trimmed().isEmpty() && count() > 0; }

QString SeriesPaneModel::askStatus() const
{
    const auto job = model_.seriesAskJob(name_);
    return job ? job->status : QString();
}

QString SeriesPaneModel::askStream() const
{
    const auto job = model_.seriesAskJob(name_);
    return job ? job->text : QString();
}

QString SeriesPaneModel::askError() const
{
    return askRunning() ? QString() : model_.seriesAskError(name_).value_or(QString());
}

QVariantList SeriesPaneModel::history() const { return history_; }

void SeriesPaneModel::openRecording(const QString& id) { model_.setRoute(Route::session(id)); }

void SeriesPaneModel::removeFromSeries(const QString& id) { model_.setSeries(std::nullopt, id); }

void SeriesPaneModel::rename()
{
    QPointer<SeriesPaneModel> guard(this);
    SeriesMenuModel::askName(alert_, tr("重命名系列"), name_, [guard](const QString& name) {
        if (guard)
            guard->renameTo(name);
    });
}

// The name is normalized before it is compared, so added blanks around the old name change
// nothing. An empty name is dropped.
void SeriesPaneModel::renameTo(const QString& newName)
{
    const auto name = SeriesGroups::normalizedName(newName);
    if (!name || *name == name_)
        return;
    // A name is taken only when some recording carries it: renaming A to B goes through at once
    // while B has no recording, and asks first when it has one.
    const bool taken = !model_.sessionsInSeries(*name).empty();
    if (!taken) {
        model_.renameSeries(name_, *name);
        return;
    }
    // Merging cannot be undone by renaming back: ask first.
    QPointer<AppModel> model(&model_);
    const QString from = name_;
    // Answer 0 is the first button, the merge. The callback holds copies of both names and a weak
    // pointer to the model, not to this pane, so a merge confirmed after the pane is gone still
    // goes through.
    alert_.ask(tr("已经有叫「%1」的系列了，要合并吗？").arg(ShownNames::inLine(*name)),
               tr("「%1」的录音会并入「%2」，两边的系列总结和问答记录也会合在一起。").arg(ShownNames::inLine(from), ShownNames::inLine(*name)),
               {tr("合并"), tr("取消")}, [model, from, to = *name](int answer) {
                   if (answer == 0 && model)
                       model->renameSeries(from, to);
               });
}

void SeriesPaneModel::writeSummary() { model_.writeSeriesSummary(name_); }

void SeriesPaneModel::summarizeMissing() { model_.summarizeMissing(name_); }

void SeriesPaneModel::send()
{
    const QString trimmed = question_.trimmed();
    // The last check covers the gap between asking and the job's start, when askRunning() is still
    // false and a second press would send the question twice.
    if (trimmed.isEmpty() || askRunning() || sent_)
        return;
    // Both members are set before the model is called, because signals it emits during the call
    // run jobsMoved() at once, and that must find the question and a cleared error flag.
    sent_ = trimmed;
    errorSinceSent_ = false;
    model_.askSeries(name_, trimmed);
    jobsMoved();
}

void SeriesPaneModel::jobsMoved()
{
    // Three outcomes are possible: the job runs, the question was refused, or neither is known yet
    // and sent_ stays for the next signal. A refusal needs both tests, since errorsChanged may
    // concern something else and an error under this name may be older than the question.
    if (sent_) {
        if (askRunning()) {
            // Started: the field empties and the question shows above the answer.
            asking_ = *sent_;
            // The field is emptied only if it still holds what was sent; text typed in the
            // meantime stays.
            if (question_.trimmed() == *sent_)
                setQuestion({});
            sent_.reset();
        } else if (errorSinceSent_ && model_.seriesAskError(name_)) {
            sent_.reset();  // refused: the typed question stays for another try
        }
    }
    emit jobChanged();
    emit questionChanged();
}

void SeriesPaneModel::clearAsks()
{
    // The callback reads the series name from the pane, so it does nothing once the pane is gone.
    QPointer<SeriesPaneModel> guard(this);
    alert_.ask(tr("清空这个系列的问答记录？"), tr("清空后不能恢复。"), {tr("清空"), tr("取消")}, [guard](int answer) {
        if (answer == 0 && guard)
            guard->model_.clearSeriesAsks(guard->name_);
    });
}

// True on both paths tells the caller the link is dealt with; it does not say that anything was
// opened.
bool SeriesPaneModel::openLink(const QString& link)
{
    if (Links::targetOf(link) == Links::Seek)
        return true;  // a bare time names no recording here
    LinkPolicy::open(model_, link);
    return true;
}
