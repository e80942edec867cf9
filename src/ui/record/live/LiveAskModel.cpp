/*
 * Turns questions about one recording into jobs on the shared AppModel and works out what to show
 * for them. send notes the question and the length of the stored history, then hands the text to
 * AppModel under id_. While that job runs, status and answer read from it directly; afterwards the
 * answer comes from stored_, which readStored refreshes at each revision change once something was
 * asked. The changing properties share the one signal changed.
 */
#include "ui/record/live/LiveAskModel.h"

#include "app/model/AppModel.h"
#include "library/AskEntry.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "recording/RecordingController.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

LiveAskModel::LiveAskModel(AppModel& model, RecordingController& recorder, QString id, QObject* parent)
    : QObject(parent), model_(model), recorder_(recorder), id_(std::move(id))
{
    connect(&model_, &AppModel::askJobsChanged, this, &LiveAskModel::changed);
    // Of the error maps only the ask one feeds error() and answer(), so the others cause no
    // refresh.
    connect(&model_, &AppModel::errorsChanged, this, [this](AppModel::ErrorMap map) {
        if (map == AppModel::ErrorMap::ask)
            emit changed();
    });
    // Every write raises the revision: the stored answer is read again then, not per token.
    connect(&model_, &AppModel::revisionChanged, this, [this] {
        readStored();
        emit changed();
    });
}

void LiveAskModel::readStored()
{
    stored_.clear();
    if (!asked_)
        return;
    ++reads_;
    const std::vector<AskEntry> history = model_.store().askHistory(id_);
    // With 3 entries at the time of asking, there must be at least 4 now and the newest must carry
    // the sent text. Asking the same thing twice thus does not bring back the earlier answer.
    if (history.size() > historyBefore_ && history.back().question == sent_)
        stored_ = history.back().answer;
}

QVariantList LiveAskModel::quickQuestions(double elapsed)
{
    const QString now = Transcript::stamp(elapsed);
    // At 400 s the window starts at 100 s; at 120 s it is held at 0.
    const QString from = Transcript::stamp(std::max(elapsed - 300, 0.0));
    const auto pair = [](const QString& label, const QString& question) {
        return QVariantMap{{u"label"_s, label}, {u"question"_s, question}};
    };
    return {pair(tr("刚才 5 分钟"), tr("现在录到 %1。只看 [%2] 之后的内容：刚才这几分钟讲了什么？分几点说，带时间。").arg(now, from)),
            pair(tr("到现在的要点"), tr("现在录到 %1。到目前为止讲了哪些要点？按时间顺序，每条带时间。").arg(now)),
            pair(tr("提到的工具和网站"), tr("到目前为止提到了哪些工具、网站、产品、书或人名？每个说一句是在讲什么，带时间。"))};
}

QStringList LiveAskModel::quickLabels()
{
    QStringList out;
    // The labels do not depend on the time, so 0 will do.
    for (const QVariant& quick : quickQuestions(0))
        out << quick.toMap().value(u"label"_s).toString();
    return out;
}

void LiveAskModel::sendQuick(int index)
{
    const QVariantList quick = quickQuestions(recorder_.elapsed());
    if (index < 0 || index >= quick.size())
        return;
    const QVariantMap chosen = quick[index].toMap();
    send(chosen.value(u"question"_s).toString(), chosen.value(u"label"_s).toString());
}

void LiveAskModel::setQuestion(const QString& text)
{
    if (text == question_)
        return;
    question_ = text;
    emit changed();
}

bool LiveAskModel::answering() const { return model_.askJobs().contains(id_); }

bool LiveAskModel::canSend() const { return !answering() && !question_.trimmed().isEmpty(); }

QString LiveAskModel::status() const { return answering() ? model_.askJobs().value(id_).status : QString(); }

QString LiveAskModel::error() const { return model_.askErrors().value(id_); }

QString LiveAskModel::answer() const
{
    if (answering())
        return model_.askJobs().value(id_).text;
    if (!asked_ || !error().isEmpty())
        return {};
    return stored_;
}

QString LiveAskModel::askedLine() const
{
    return lastQuestion_.isEmpty() || !showsAnswer() ? QString() : tr("问：") + lastQuestion_;
}

void LiveAskModel::send(const QString& text, const QString& label)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || answering())
        return;
    asked_ = true;
    lastQuestion_ = label.isEmpty() ? trimmed : label;
    sent_ = trimmed;
    // Counted before ask, so that an entry it adds makes the history longer than this.
    historyBefore_ = model_.store().askHistory(id_).size();
    stored_.clear();
    // sendQuestion passes question_ itself as text, so text goes empty here too; from now on only
    // trimmed is used.
    question_.clear();
    emit changed();
    model_.ask(trimmed, id_);
}
