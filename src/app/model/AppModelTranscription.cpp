// The transcription jobs: a whole recording transcribed after it ended, the
// chain that follows a finished transcript, transcribing again in another
// language with the first transcript kept aside, and swapping back to it.

#include "app/model/AppModel.h"

#include "aitools/Speakers.h"
#include "base/Background.h"
#include "base/FileError.h"
#include "base/TextTrim.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "platform/media/MediaError.h"
#include "platform/speech/SpeechError.h"
#include "services/JobProgress.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechLanguages.h"
#include "speech/TranscribeError.h"
#include "speech/TranscribeSpeed.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace {

// The transcript files and the names their earlier versions are kept under, in order.
struct Backup {
    QString current;
    QString before;
};
std::array<Backup, 3> backups(const SessionStore& store, const QString& id)
{
    return {Backup{store.transcriptURL(id), store.file(u"transcript-before.jsonl"_s, id)},
            Backup{store.cleanedURL(id), store.file(u"cleaned-before.json"_s, id)},
            Backup{store.editsURL(id), store.file(u"edits-before.json"_s, id)}};
}

// Both names stay; their contents change places in one step.
bool exchange(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE)
           == 0;
}

// The sound to transcribe: a readable copy of audio.pcm while it is still
// there (the sound as recorded; audio.m4a is 32 kbit/s AAC and reads worse),
// else none and audio.m4a is read. A copy that cannot be made is only logged
// when audio.m4a can stand in. The caller deletes the copy.
QCoro::Task<std::optional<QString>> rawAudioCopy(std::shared_ptr<AudioService> audio, QString raw, QString compressed)
{
    if (!QFile::exists(raw) && QFile::exists(compressed))
        co_return std::nullopt;
    try {
        auto copying = inBackground([audio, raw] { return audio->readableCopy(raw); });
        co_return co_await std::move(copying);
    } catch (const std::exception& e) {
        if (!QFile::exists(compressed))
            throw;
        AppLog::error(u"no copy of the raw audio, transcribing audio.m4a: "_s + QString::fromStdString(e.what()));
    }
    co_return std::nullopt;
}

// rename(2): replaces `to` when it exists.
bool moveOver(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

// --- Transcribing a recording that still needs its transcript -------------------------

void AppModel::startTranscription(const QString& id)
{
    if (!SessionStore::isValidId(id) || jobs_.contains(id) || recorder_->isRecording(id))
        return;
    const auto meta = store_.meta(id);
    if (!meta || meta->needsTranscript != true)
        return;
    if (!QFile::exists(store_.audioURL(id)) && !QFile::exists(store_.rawAudioURL(id)))
        return;
    setError(ErrorMap::transcribe, id, std::nullopt);
    setJob(id, SummaryJob{TranscribeSpeed::status(tr("正在把录音转成文字"), meta->duration), {}});
    transcriptionJob(id, *meta);
}

QCoro::Task<> AppModel::transcriptionJob(QString id, SessionMeta meta)
{
    const QPointer<AppModel> self(this);
    const QString audio = store_.audioURL(id);
    const QString raw = store_.rawAudioURL(id);
    std::optional<QString> copy;
    std::optional<std::vector<TranscriptSegment>> segments;
    QString failure;
    // What the notice names: only a failure we cannot place is put down to the network.
    enum class Cause { unknown, noModel, unreadable, recogniser, notSaved } cause = Cause::unknown;
    bool copying = false;
    try {
        copying = true;
        auto making = rawAudioCopy(services_.audio, raw, audio);
        copy = co_await std::move(making);
        copying = false;
        auto transcribing = LiveTranscriber::transcribeFile(copy.value_or(audio), meta.locale);
        segments = co_await std::move(transcribing);
    } catch (const std::exception& e) {
        failure = JobTexts::stepErrorText(e);
        const auto* speech = dynamic_cast<const SpeechError*>(&e);
        if (dynamic_cast<const TranscribeError*>(&e) || (speech && speech->which() == SpeechError::Case::noModel))
            cause = Cause::noModel;
        else if (speech)
            cause = Cause::recogniser;
        else if (copying || dynamic_cast<const MediaError*>(&e) || dynamic_cast<const FileError*>(&e))
            cause = Cause::unreadable;
    }
    if (copy)
        QFile::remove(*copy);  // in both outcomes
    if (!self)
        co_return;
    if (segments) {
        try {
            store_.saveTranscript(*segments, id);  // also an empty one: nothing was heard
        } catch (const SessionStoreError& e) {
            failure = e.userText();
            cause = Cause::notSaved;
            segments.reset();
        }
    }
    if (!segments) {
        setJob(id, std::nullopt);
        AppLog::error(u"transcribing "_s + id + u" failed: "_s + failure);
        QString notice;
        switch (cause) {
        case Cause::noModel:
            notice = tr("这台电脑没有「%1」的离线语音识别模型，这条录音转不成文字。录音已经保存好。")
                         .arg(SpeechLanguages::label(meta.locale));
            break;
        case Cause::unreadable:
            notice = tr("录音文件读不出来，没能转成文字（%1）。录音文件还在，没有改动。").arg(failure);
            break;
        case Cause::recogniser:
            notice = tr("语音识别没能完成，这次没转成文字（%1）。录音已经保存好，可以再点「转成文字」。").arg(failure);
            break;
        case Cause::notSaved:
            notice = tr("转好的文字没能存下来（%1）。录音已经保存好，可以再点「转成文字」。").arg(failure);
            break;
        case Cause::unknown:
            notice = tr("还是没能转成文字，多半是语音识别模型还下载不了（没联网）。录音已经保存好，联网后再点「转成文字」。");
            break;
        }
        setError(ErrorMap::transcribe, id, notice);
        co_return;
    }
    store_.deleteCleaned(id);  // it belonged to an earlier text
    if (auto stored = store_.meta(id)) {
        stored->needsTranscript.reset();
        try {
            store_.save(*stored);
        } catch (const SessionStoreError&) {
            // needsTranscript stays: a later start transcribes again.
        }
    }
    setJob(id, std::nullopt);
    raiseRevision();
    refreshOutputs(id);
    reloadSessions();
    raiseRevision();
    const auto again = store_.meta(id);
    if (!again || again->awaitingKeep != true)
        continueAfterTranscript(id);
}

// --- The chain after a transcript -----------------------------------------------------

void AppModel::continueAfterTranscript(const QString& id)
{
    if (!SessionStore::isValidId(id) || store_.transcript(id).empty())
        return;
    const auto meta = store_.meta(id);
    if (!meta)
        return;
    QTimer::singleShot(0, this, [this, id, kind = meta->kind] { afterTranscript(id, kind); });
}

QCoro::Task<> AppModel::afterTranscript(QString id, RecordingKind kind)
{
    const QPointer<AppModel> self(this);
    if (RecordingPrefs::findSpeakers()) {
        auto speakers = separateSpeakers(id, false);
        co_await std::move(speakers);  // successful or not
        if (!self)
            co_return;
    }
    if (!hasActiveProfile())
        co_return;
    if (RecordingPrefs::autoSummarize())
        summarize(id, SummaryTemplate::defaultFor(kind), std::nullopt);
    else if (RecordingPrefs::autoClean())
        startProofreading(id);
}

// --- Transcribing again ---------------------------------------------------------------

void AppModel::retranscribe(const QString& id, const std::optional<QString>& locale)
{
    if (!SessionStore::isValidId(id) || jobs_.contains(id) || recorder_->isRecording(id))
        return;
    const auto meta = store_.meta(id);
    if (!meta || !QFile::exists(store_.audioURL(id)))
        return;  // audio.pcm alone waits for its transcription job or its repack
    const QString target = locale.value_or(meta->locale);
    setError(ErrorMap::summary, id, std::nullopt);
    const QString status = TranscribeSpeed::status(
        target == meta->locale ? tr("正在从录音重新转写") : tr("正在用「%1」重新转写").arg(SpeechLanguages::label(target)),
        meta->duration);
    setJob(id, SummaryJob{status, {}});
    retranscriptionJob(id, target, status, *meta);
}

void AppModel::backUpTranscript(const QString& id)
{
    for (const Backup& row : backups(store_, id)) {
        if (QFile::exists(row.before) && !QFile::remove(row.before))
            throw FileError(row.before, QString::fromLocal8Bit(std::strerror(errno)));
        if (QFile::exists(row.current) && !QFile::copy(row.current, row.before))
            throw FileError(row.before, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

QCoro::Task<> AppModel::retranscriptionJob(QString id, QString locale, QString status, SessionMeta meta)
{
    const QPointer<AppModel> self(this);
    // The download's progress may come from any thread; each value crosses on its own.
    auto download = [self, id, status](double fraction) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, status, fraction] {
                if (!self || !self->jobs_.contains(id))
                    return;
                SummaryJob job = self->jobs_.value(id);
                job.status = fraction < 1 ? tr("下载语音识别模型 %1%…").arg(qint64(std::floor(fraction * 100)))
                                          : status;
                self->setJob(id, job);
            },
            Qt::QueuedConnection);
    };
    std::optional<std::vector<TranscriptSegment>> segments;
    std::optional<QString> copy;
    QString failure;
    try {
        auto copying = rawAudioCopy(services_.audio, store_.rawAudioURL(id), store_.audioURL(id));
        copy = co_await std::move(copying);
        auto transcribing = LiveTranscriber::transcribeFile(copy.value_or(store_.audioURL(id)), locale, download);
        segments = co_await std::move(transcribing);
    } catch (const std::exception& e) {
        failure = JobTexts::stepErrorText(e);
    }
    if (copy)
        QFile::remove(*copy);  // in both outcomes
    if (!self)
        co_return;
    const auto fail = [this, &id](const QString& why) {
        setJob(id, std::nullopt);
        setFailure(FailedJob::retranscription, id, tr("重新转写没有成功：%1。原来的转写稿没有动。").arg(asClause(why)));
    };
    if (!segments) {
        fail(failure);
        co_return;
    }
    if (segments->empty()) {
        fail(tr("录音文件的内容已损坏，读不出来"));
        co_return;
    }

    const SessionMeta before = store_.meta(id).value_or(meta);
    const bool redone = before.transcriptRedone == true;
    // The transcript being replaced is kept aside, where "恢复原来的转写稿" brings it back: the
    // first time, and again whenever it holds hand edits (they are the user's work; the
    // earliest transcript can be made again from the sound). Otherwise the earliest stays.
    const bool keepCurrent = !redone || handEditCount(id) > 0;
    if (keepCurrent) {
        try {
            backUpTranscript(id);
        } catch (const FileError& e) {
            fail(e.userText());
            co_return;
        }
    }
    try {
        store_.saveTranscript(*segments, id);
    } catch (const SessionStoreError& e) {
        fail(e.userText());
        co_return;
    }
    store_.deleteCleaned(id);
    store_.deleteEdits(id);

    std::optional<QString> notSaved;
    if (auto stored = store_.meta(id)) {
        if (keepCurrent)
            stored->localeBefore = stored->locale;
        stored->locale = locale;
        stored->transcriptRedone = true;
        if (store_.summary(id))
            stored->summaryStale = true;
        try {
            store_.save(*stored);
        } catch (const SessionStoreError& e) {
            notSaved = e.userText();
        }
    } else {
        notSaved = SessionStoreError(SessionStoreError::Case::noSuchRecording, id).userText();
    }
    if (notSaved && keepCurrent) {
        // Without meta.json saying which transcript is kept aside (transcriptRedone and its
        // language), the next run would go wrong: put the one kept aside back instead.
        for (const Backup& row : backups(store_, id)) {
            if (QFile::exists(row.before))
                moveOver(row.before, row.current);
            else
                QFile::remove(row.current);
        }
        fail(*notSaved);
        co_return;
    }

    if (auto file = speakerFile(id)) {
        if (keepCurrent)
            file->fixesBefore = file->fixes;
        file->fixes = Speakers::refitFixes(*file, Transcript::paragraphs(*segments, Transcript::paragraphMaxChars,
                                                                          Transcript::paragraphGap))
                          .fixes;
        storeSpeakerFile(id, *file);
    }
    languageHints_.remove(id);
    raiseRevision();
    reloadSessions();
    raiseRevision();
    refreshOutputs(id);
    setJob(id, std::nullopt);
}

// --- Back to the earlier transcript ---------------------------------------------------

void AppModel::restoreTranscript(const QString& id)
{
    if (!SessionStore::isValidId(id) || jobs_.contains(id) || recorder_->isRecording(id)
        || !hasTranscriptBackup(id))
        return;
    const auto meta = store_.meta(id);
    if (!meta)
        return;
    const std::array<Backup, 3> rows = backups(store_, id);
    const QString impossible = tr("没能换回原来的转写稿，两份稿子都没有动。");
    if (!QFile::exists(rows[0].current) || !exchange(rows[0].current, rows[0].before)) {
        setError(ErrorMap::summary, id, impossible);
        return;
    }

    // What was done with the proofread text and the edits, so that it can be undone.
    enum class Step { none, exchanged, toBefore, toCurrent };
    std::array<Step, 3> steps{Step::none, Step::none, Step::none};
    for (size_t i = 1; i < rows.size(); ++i) {
        const bool current = QFile::exists(rows[i].current);
        const bool before = QFile::exists(rows[i].before);
        if (current && before)
            steps[i] = exchange(rows[i].current, rows[i].before) ? Step::exchanged : Step::none;
        else if (current)
            steps[i] = moveOver(rows[i].current, rows[i].before) ? Step::toBefore : Step::none;
        else if (before)
            steps[i] = moveOver(rows[i].before, rows[i].current) ? Step::toCurrent : Step::none;
    }

    SessionMeta next = *meta;
    if (next.localeBefore) {
        std::swap(next.locale, *next.localeBefore);
    } else {
        next.localeBefore = next.locale;
    }
    if (next.transcriptRedone == true)
        next.transcriptRedone.reset();
    else
        next.transcriptRedone = true;
    if (store_.summary(id))
        next.summaryStale = true;
    bool saved = false;
    for (int attempt = 0; attempt < 2 && !saved; ++attempt) {
        try {
            store_.save(next);
            saved = true;
        } catch (const SessionStoreError& e) {
            AppLog::error(u"restoring the transcript of "_s + id + u": "_s + e.userText());
        }
    }
    if (!saved) {
        // transcriptRedone must tell which file holds the first transcript, or the
        // next re-transcription overwrites it: swap everything back.
        for (size_t i = 1; i < rows.size(); ++i) {
            switch (steps[i]) {
            case Step::exchanged: exchange(rows[i].current, rows[i].before); break;
            case Step::toBefore: moveOver(rows[i].before, rows[i].current); break;
            case Step::toCurrent: moveOver(rows[i].current, rows[i].before); break;
            case Step::none: break;
            }
        }
        exchange(rows[0].current, rows[0].before);
        setError(ErrorMap::summary, id, impossible);
        return;
    }

    if (auto file = speakerFile(id)) {
        const QMap<QString, QString> fixes = file->fixes;
        file->fixes = file->fixesBefore.value_or(QMap<QString, QString>());
        file->fixesBefore = fixes;
        storeSpeakerFile(id, *file);
    }
    languageHints_.remove(id);
    raiseRevision();
    reloadSessions();
    raiseRevision();
    refreshOutputs(id);
}
