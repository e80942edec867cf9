/*
 * Works out which notices a recording's page shows. refresh() derives the texts and flags from the
 * page, the app model and the player, and emits changed() if one differs from what is stored. The
 * getters return the stored values, except those about a missing speech model, which are worked
 * out at each call from models_. checkSpeechModels() fills that list on a background thread, and
 * its answer returns to the GUI thread and runs refresh() again. The other actions pass the user's
 * choice on to the page or the app model.
 */
#include "ui/session/PageNotices.h"
#include "base/Background.h"

#include "app/model/AppModel.h"
#include "core/L10n.h"
#include "library/Review.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "player/MediaPlayer.h"
#include "services/Recorder.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechLanguages.h"
#include "speech/SpeechModels.h"
#include "ui/session/SessionPane.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

using namespace Qt::StringLiterals;

PageNotices::PageNotices(SessionPane& page) : QObject(&page), page_(page)
{
    speechLanguagesWithModel = [] {
        const QSet<QString> found = SpeechModels::installed(LiveTranscriber::engine(), SpeechLanguages::all());
        QStringList out;
        // Walks the full list rather than the set, because a QSet has no order and otherLanguage()
        // takes the first match.
        for (const QString& locale : SpeechLanguages::all())
            if (found.contains(locale))
                out.append(locale);
        return out;
    };
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Models may have been added while the app was in the background, so a recording still
            // waiting for its text is checked again.
            if (state == Qt::ApplicationActive && notTranscribed_)
                checkSpeechModels();
        });
}

// Written with a hyphen to match the entries of models_: "en_US" becomes "en-US".
QString PageNotices::recordingLocale() const { return QString(page_.meta().locale).replace(u'_', u'-'); }

void PageNotices::checkSpeechModels()
{
    // Numbers the checks, so that when several overlap only the answer to the latest counts.
    const int check = ++modelChecks_;
    const QPointer<PageNotices> self(this);
    // The function is copied into the task, so the worker thread does not touch this object, which
    // may be deleted meanwhile.
    backgroundPool()->start([self, check, ask = speechLanguagesWithModel] {
        const QStringList found = ask();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, check, found] {
                // Back on the GUI thread, where `self` may be tested and used. Before the first
                // answer models_ holds no value and so differs even from an empty list: that no
                // model was found is recorded too.
                if (!self || check != self->modelChecks_ || self->models_ == found)
                    return;
                self->models_ = found;
                self->refresh();
                // Needed besides refresh(), which does not compare the values taken straight from
                // models_, such as otherLanguage().
                emit self->changed();
            },
            Qt::QueuedConnection);
    });
}

QString PageNotices::otherLanguage() const
{
    // Past this test models_ is known to hold a value, which the loop relies on.
    if (!withoutModel())
        return {};
    // The first other language, in the menu's order, that has a model.
    for (const QString& locale : *models_)
        if (locale != recordingLocale())
            return locale;
    return {};
}

QString PageNotices::otherLanguageButton() const
{
    const QString other = otherLanguage();
    return other.isEmpty() ? QString() : tr("用「%1」重新转写").arg(SpeechLanguages::languageName(other, L10n::isEnglish()));
}

// Looks the language up again at the click, so a newer check counts; with no other language it
// does nothing.
void PageNotices::retranscribeInOther()
{
    if (const QString other = otherLanguage(); !other.isEmpty())
        page_.model().retranscribe(page_.id(), other);
}

QString PageNotices::rangesText(const std::vector<std::pair<double, double>>& ranges)
{
    QStringList parts;
    for (const auto& [start, end] : ranges)
        parts.append(Transcript::clock(start) + u'–' + Transcript::clock(end));
    return parts.join(u'、');
}

void PageNotices::keep() { page_.model().keepRecording(page_.id()); }
void PageNotices::discard() { page_.model().discardRecording(page_.id()); }
void PageNotices::dismissHint() { page_.model().dismissLanguageHint(page_.id()); }

void PageNotices::retranscribeInHint()
{
    if (!hint_.isEmpty())
        page_.retranscribe(hint_);
}

void PageNotices::transcribe() { page_.model().startTranscription(page_.id()); }
void PageNotices::retranscribe() { page_.retranscribe(std::nullopt); }
void PageNotices::proofreadAgain() { page_.model().startProofreading(page_.id()); }

void PageNotices::refresh()
{
    AppModel& model = page_.model();
    const SessionMeta& meta = page_.meta();
    const QString id = meta.id;
    const auto current = model.recorder().current();
    const bool beingRecorded = current && current->id == id;
    const bool jobRuns = model.jobs().contains(id);

    // Not asked while the recording is still running, when its length is not final.
    const bool keepShown = meta.awaitingKeep == true && !beingRecorded;
    // The length is rounded to whole seconds: 4.6 s is shown as 5.
    const QString keepText = keepShown ? tr("这段只录了 %n 秒，像是试录或录错了。", nullptr, int(std::lround(meta.duration)))
                                       : QString();
    QString hint;
    // The question whether to keep the recording comes first; the language hint waits until it is
    // settled.
    if (meta.awaitingKeep != true)
        hint = model.languageHint(meta).value_or(QString());
    const bool english = L10n::isEnglish();
    const QString hintText = hint.isEmpty() ? QString()
        : tr("这条录音看起来是「%1」，但转写时用的识别语言是「%2」，可能选错了。")
              .arg(SpeechLanguages::label(hint), SpeechLanguages::label(meta.locale));
    const QString hintButton = hint.isEmpty() ? QString()
        : tr("用「%1」重新转写").arg(SpeechLanguages::languageName(hint, english));

    const bool notTranscribed = meta.needsTranscript == true && !beingRecorded && !jobRuns;
    // Starts the first check when the recording is newly found waiting. Later ones come from the
    // app becoming active. Queued, so it runs after this refresh has stored its values.
    if (notTranscribed && !notTranscribed_ && !models_ && modelChecks_ == 0)
        QMetaObject::invokeMethod(this, &PageNotices::checkSpeechModels, Qt::QueuedConnection);
    // Stays false until a check has answered, so the general text shows first and may be replaced
    // by the one about the missing model.
    const bool noModel = notTranscribed && models_ && !models_->contains(recordingLocale());
    const QString notTranscribedText = !notTranscribed ? QString()
        : noModel ? tr("这台电脑上没有「%1」的语音模型，所以这条录音还没转成文字。声音已经保存好了：用有模型的语言重新转写，或者在设置 › 录制里装上模型后再点「转成文字」。")
                        .arg(SpeechLanguages::label(meta.locale))
        : model.transcribeErrors().value(id, tr("这条录音还没转成文字（录的时候语音识别模型没准备好）。声音已经保存好了。"));

    QString gapText;
    // A recording without a transcript would be one long gap, and one being recorded is not
    // complete, so neither gets this notice.
    if (!notTranscribed && !beingRecorded && meta.needsTranscript != true) {
        std::vector<std::pair<double, double>> ranges;
        double total = 0;
        for (const TimeSpan& gap : Review::untranscribedStretches(model.segments(id), meta.duration, gapMinimum)) {
            ranges.emplace_back(gap.start, gap.end);
            // Stretches of 0–1200 s and 2400–3900 s add up to 2700 s, shown as 45:00.
            total += gap.end - gap.start;
        }
        if (!ranges.empty())
            gapText = tr("%1 这段时间（共 %2）没有转写出文字：可能本来没人说话，也可能是识别中途停了。")
                          .arg(rangesText(ranges), Transcript::clock(total));
    }
    const bool canRetranscribe = !jobRuns && page_.files().audio;

    QString unproofreadText;
    // Left out while a job runs, since that job may be changing the very paragraphs named here.
    if (page_.tab() == SessionPane::Tab::transcript && !jobRuns) {
        std::vector<std::pair<double, double>> ranges;
        for (const TimeSpan& span : model.unproofreadSpans(id))
            ranges.emplace_back(span.start, span.end);
        if (!ranges.empty())
            unproofreadText = tr("%1 这段还没校对（当时 AI 没有回好），显示的是原始识别结果。").arg(rangesText(ranges));
    }

    const QString soundProblem = page_.player()->soundProblem();
    const QString soundText = soundProblem.isEmpty()
        ? QString()
        : tr("这场录音的声音读不出来（%1），现在只放画面，没有声音。").arg(soundProblem);

    // One signal serves all properties, so it is sent only for a real change. A new stored value
    // belongs both in this comparison and in the assignments below, or its change alone would go
    // unnoticed.
    if (keepShown == keepShown_ && keepText == keepText_ && hint == hint_ && hintText == hintText_
        && hintButton == hintButton_ && notTranscribed == notTranscribed_ && notTranscribedText == notTranscribedText_
        && gapText == gapText_ && canRetranscribe == canRetranscribe_ && unproofreadText == unproofreadText_
        && soundText == soundText_)
        return;
    soundText_ = soundText;
    keepShown_ = keepShown;
    keepText_ = keepText;
    hint_ = hint;
    hintText_ = hintText;
    hintButton_ = hintButton;
    notTranscribed_ = notTranscribed;
    notTranscribedText_ = notTranscribedText;
    gapText_ = gapText;
    canRetranscribe_ = canRetranscribe;
    unproofreadText_ = unproofreadText;
    emit changed();
}
