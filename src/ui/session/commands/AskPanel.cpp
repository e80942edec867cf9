/*
 * Joins the session page and the model to the ask box, the quick-question card and the answer
 * panel. refresh() copies the history, the running job, the error and the transcript flag into
 * members; the getters combine these copies with the page's live values, and changed() tells the
 * views to read them again. Commands write to the page or the model, not to the copies, and the
 * result comes back through the signals followed in the constructor. Typed, picked and repeated
 * questions all pass through submitQuestion(), which refuses while a job runs.
 */
#include "ui/session/commands/AskPanel.h"

#include "app/model/AppModel.h"
#include "ask/QuickQuestions.h"
#include "base/Settings.h"
#include "library/SessionStore.h"
#include "library/TranscriptTexts.h"
#include "ui/session/SessionPane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The text is the key of a row in earlier_ and also what showEntry() compares with, so both must
// use this one format. UTC keeps it independent of the local time zone.
QString stampOf(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace

AskPanel::AskPanel(SessionPane& page, QObject* parent)
    : QObject(parent),
      page_(page),
      quick_({"id", "label", "question", "custom"}, this, RowListModel::Match::byKey),
      earlier_({"at", "question"}, this, RowListModel::Match::byKey),
      refresh_(*this, [this] { refresh(); })
{
    // The files and jobs of the asks, the page's list of quick questions and the chosen answer.
    AppModel& model = page_.model();
    refresh_.follow(&model, &AppModel::revisionChanged, &AppModel::askJobsChanged, &AppModel::errorsChanged);
    refresh_.follow(&page_, &SessionPane::customQuickChanged, &SessionPane::shownAskChanged, &SessionPane::filesChanged);
    // What the box, the card and the panel show of the page's values, without reading anything again.
    for (const auto signal : {&SessionPane::questionChanged, &SessionPane::askingChanged, &SessionPane::askOpenChanged,
                              &SessionPane::quickChanged})
        connect(&page_, signal, this, &AskPanel::changed);
    // Focus has its own slot because losing it also starts the delay that hides the card.
    connect(&page_, &SessionPane::askFocusedChanged, this, &AskPanel::focusChanged);
    refresh();
}

void AskPanel::refresh()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    // The history is read once a change of the files, never for a piece of a streamed answer.
    if (const qint64 revision = model.revision(); revision != historyRevision_) {
        // historyRevision_ starts at -1, so the first refresh reads the history too. An id the
        // store would not accept gives an empty history instead of a lookup.
        historyRevision_ = revision;
        history_ = SessionStore::isValidId(id) ? model.store().askHistory(id) : std::vector<AskEntry>();
    }
    hasText_ = page_.files().text;
    // A job is present from its first moment even if its text is still empty: job_ then holds an
    // empty string, which still counts as running.
    if (const auto it = model.askJobs().constFind(id); it != model.askJobs().constEnd()) {
        job_ = it->text;
        jobStatus_ = it->status;
    } else {
        job_.reset();
        jobStatus_.clear();
    }
    if (const auto it = model.askErrors().constFind(id); it != model.askErrors().constEnd())
        error_ = *it;
    else
        error_.reset();

    std::vector<QVariantMap> quick;
    for (const QuickQuestion& q : QuickQuestions::all(page_.customQuick()))
        quick.push_back({{u"id"_s, q.id()}, {u"label"_s, q.label}, {u"question"_s, q.question}, {u"custom"_s, q.custom}});
    quick_.setRows(std::move(quick));

    // Two answers of one second share their time: only the one shown is left out.
    const std::optional<size_t> current = currentIndex();
    std::vector<QVariantMap> earlier;
    // Counts down from the newest entry; testing before the decrement keeps the unsigned index
    // from wrapping at 0. With three entries and none chosen, current is 2 and the rows are
    // entries 1 and 0.
    for (size_t i = history_.size(); i-- > 0;)
        if (i != current)
            earlier.push_back({{u"at"_s, stampOf(history_[i].askedAt)}, {u"question"_s, history_[i].question}});
    earlier_.setRows(std::move(earlier));
    emit changed();
}

QString AskPanel::question() const { return page_.question(); }

void AskPanel::setQuestion(const QString& text) { page_.setQuestion(text); }

bool AskPanel::focused() const { return page_.askFocused(); }

bool AskPanel::keyHintShown() const
{
    // The exact counterpart of badgeShown(): while the box is empty and unfocused, one of the two
    // shows. The badge needs a history and a closed panel; every other case gets the key hint.
    return page_.question().isEmpty() && !focused() && (history_.empty() || page_.askOpen());
}

bool AskPanel::badgeShown() const
{
    return page_.question().isEmpty() && !focused() && !history_.empty() && !page_.askOpen();
}

QString AskPanel::badgeTip() const { return tr("问过 %n 个问题，点开看", nullptr, int(history_.size())); }

bool AskPanel::quickShown() const
{
    // page_.quickShown() is only the wish to show the card. Typed text, an open panel, a running
    // job or a missing transcript each hide it without clearing that wish.
    return page_.quickShown() && page_.question().isEmpty() && !page_.askOpen() && !job_ && hasText_;
}

bool AskPanel::quickHintShown() const { return page_.customQuick().isEmpty(); }

// Finds the position in history_ by the chosen time. A time that is no longer in the history falls
// back to the last entry, as no choice does; the result is empty only without history, so
// currentEntry() can index with it unchecked.
std::optional<size_t> AskPanel::currentIndex() const
{
    if (history_.empty())
        return std::nullopt;
    if (const auto at = page_.shownAsk()) {
        const auto it = std::find_if(history_.begin(), history_.end(), [&](const AskEntry& e) { return e.askedAt == *at; });
        if (it != history_.end())
            return size_t(it - history_.begin());
    }
    return history_.size() - 1;
}

std::optional<AskEntry> AskPanel::currentEntry() const
{
    const auto index = currentIndex();
    return index ? std::optional(history_[*index]) : std::nullopt;
}

// An open panel with no job, entry or error has nothing to show and stays hidden, for example when
// the history is empty.
bool AskPanel::panelShown() const { return page_.askOpen() && (job_ || currentEntry() || error_); }

QString AskPanel::panelQuestion() const
{
    // The question of a running job is not in the history copy used here, so it comes from the
    // page, where submitQuestion() put it.
    if (job_)
        return page_.asking();
    const auto entry = currentEntry();
    return entry ? entry->question : QString();
}

QString AskPanel::rawAnswer() const
{
    if (job_)
        return *job_;
    const auto entry = currentEntry();
    return entry ? entry->answer : QString();
}

// Only the displayed text is shortened; copyAnswer() takes rawAnswer() with all its times.
QString AskPanel::panelAnswer() const { return Transcript::collapseStampRuns(rawAnswer(), collapseKeep); }

QString AskPanel::status() const { return jobStatus_; }

// An old error stays hidden while a new answer runs, though error_ may still hold it.
QString AskPanel::error() const { return error_ && !job_ ? *error_ : QString(); }

bool AskPanel::canAnswerAgain() const { return !job_ && !panelQuestion().isEmpty(); }

bool AskPanel::canSaveQuick() const
{
    return !job_ && QuickQuestions::canAdd(panelQuestion(), page_.customQuick());
}

void AskPanel::submitQuestion()
{
    // Works on a trimmed copy, so clearing the box below does not lose the question. Blank text or
    // a running job returns before anything changes, and the box keeps its text.
    const QString question = page_.question().trimmed();
    if (question.isEmpty() || job_)
        return;
    page_.setAsking(question);
    page_.setQuestion(QString());
    // Drops an earlier choice, so that once the job is over the panel falls back to the newest
    // entry rather than to the one viewed before.
    page_.setShownAsk(std::nullopt);
    page_.setAskOpen(true);
    page_.setAskFocused(false);
    page_.model().ask(question, page_.id());
    // Reads the job now instead of waiting for the deferred refresh.
    refresh();
}

void AskPanel::setFocused(bool focused) { page_.setAskFocused(focused); }

void AskPanel::focusChanged()
{
    emit changed();
    if (page_.askFocused()) {
        emit focusRequested();
        page_.setQuickShown(true);
        return;
    }
    // The pointer may be on its way to the card: it closes only when neither holds it.
    const quint64 loss = ++focusLost_;
    QPointer<AskPanel> self(this);
    QTimer::singleShot(quickHideMs, this, [self, loss] {
        if (!self || loss != self->focusLost_)
            return;
        if (!self->page_.askFocused() && !self->page_.quickHovered())
            self->page_.setQuickShown(false);
    });
}

void AskPanel::setQuickHovered(bool hovered) { page_.setQuickHovered(hovered); }

void AskPanel::enterQuick()
{
    if (quickShown())
        emit quickFocusRequested();
}

void AskPanel::chooseQuick(const QString& question)
{
    // The question goes through the box as if typed. If a job is running by now, submitQuestion()
    // returns early and the text stays there.
    page_.setQuestion(question);
    page_.setQuickShown(false);
    page_.setQuickHovered(false);
    submitQuestion();
}

void AskPanel::deleteQuick(const QString& question)
{
    const QStringList kept = QuickQuestions::remove(question, page_.customQuick());
    page_.setCustomQuick(kept);
    QuickQuestions::save(kept, Settings::standard());
    // The keyboard may have been on the question that went: back to the box.
    if (!page_.askFocused())
        followUp();
}

void AskPanel::openHistory()
{
    page_.setAskOpen(true);
    page_.setShownAsk(std::nullopt);
}

void AskPanel::showEntry(const QString& askedAt)
{
    // Compares texts, not times, because the view hands back the "at" value of its row. A text
    // that matches no entry changes nothing.
    for (const AskEntry& entry : history_)
        if (stampOf(entry.askedAt) == askedAt) {
            page_.setShownAsk(entry.askedAt);
            return;
        }
}

void AskPanel::answerAgain()
{
    // Checked before the box is written, so its text is not replaced when no question can be sent.
    if (!canAnswerAgain())
        return;
    page_.setQuestion(panelQuestion());
    submitQuestion();
}

void AskPanel::clearHistory()
{
    page_.model().clearAsks(page_.id());
    page_.setAskOpen(false);
}

void AskPanel::saveQuick()
{
    if (!canSaveQuick())
        return;
    const QStringList saved = QuickQuestions::add(panelQuestion(), page_.customQuick());
    page_.setCustomQuick(saved);
    QuickQuestions::save(saved, Settings::standard());
}

void AskPanel::followUp()
{
    // With the flag already set there may be no change to react to, so the box is asked for
    // directly; otherwise focusChanged() does it when the flag changes.
    if (page_.askFocused())
        emit focusRequested();
    page_.setAskFocused(true);
}

void AskPanel::close() { page_.setAskOpen(false); }

void AskPanel::copyAnswer()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(panelQuestion() + u"\n\n"_s + rawAnswer());
    }
}

bool AskPanel::openLink(const QString& link) { return page_.openLink(link); }
