// The speaker jobs: separating a recording's speakers into speakers.json and
// naming those it can, the user's speaker edits, and the voice book kept in
// step with the names given.

#include "app/model/AppModel.h"

#include "aitools/Speakers.h"
#include "base/Background.h"
#include "base/TextTrim.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "services/JobProgress.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "speech/Diarizer.h"
#include "speech/SpeechLanguages.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Turns a recording's audio into named speaker turns, applies edits to them and learns voices from
// the names. runSpeakerJob() does the heavy work in the background, builds a new SpeakerFile and
// passes it to storeSpeakerFile(), where edits end too; the file then waits in unsavedSpeakers_
// until the disk takes it. An edit to a file without voice vectors starts voiceFillJob(). A
// speaker job waits for a running fill, and no fill starts while a speaker job is listed.
// Coroutines test that the model still exists before using it after a wait.
constexpr int speakerRetryMs = 5000;

// Cuts instead of rounding, so 0.999 shows 99 and not an early 100. NaN and infinity give 0,
// because converting them to an integer is undefined.
QString percent(double fraction)
{
    return QString::number(std::isfinite(fraction) ? qint64(std::trunc(fraction * 100)) : 0);
}

} // namespace

// The default speaker service runs the model's own job on our diariser.
QCoro::Task<> SpeakerService::separate(AppModel& model, QString id, bool manual)
{
    auto job = model.runSpeakerJob(id, manual);
    co_await std::move(job);
}

QCoro::Task<QMap<QString, std::vector<float>>> SpeakerService::voiceVectors(QString audio,
                                                                            QMap<QString, std::vector<TimeSpan>> spans)
{
    auto computing = inBackground([audio, spans] { return Diarizer::voices(audio, spans); });
    co_return co_await std::move(computing);
}

// --- The speaker job ------------------------------------------------------------------

QCoro::Task<> AppModel::runSpeakerJob(QString id, bool manual)
{
    const QPointer<AppModel> self(this);
    const QString audio = store_.audioURL(id);
    if (!Diarizer::modelsInstalled()) {
        setSpeakerJob(id, tr("正在下载区分说话人的模型（约 21 MB，只下载一次）…"));
        std::optional<QString> failed;
        try {
            auto preparing = inBackground(
                [self, id] { Diarizer::prepare([self, id](double f) { postSpeakerProgress(self, id, true, f); }); });
            co_await std::move(preparing);
        } catch (const std::exception& e) {
            // Only the text is kept here; the job and error tables may be touched only after the
            // test that the model still exists.
            failed = JobTexts::stepErrorText(e);
        }
        if (!self)
            co_return;
        if (failed) {
            setSpeakerJob(id, std::nullopt);
            setError(ErrorMap::speakers, id,
                     tr("没能下载区分说话人的模型：%1。联网后在「⋯」菜单里点「区分说话人」再试。").arg(asClause(*failed)));
            co_return;
        }
        setSpeakerJob(id, tr("正在区分说话人…"));
    }
    // voiceFillJob() resets voiceFill_ before it emits the signal, so the loop ends on waking
    // unless another fill has begun by then.
    while (voiceFill_) {
        co_await qCoro(this, &AppModel::voiceFillFinished);
        if (!self)
            co_return;
    }

    std::optional<Diarizer::Separation> result;
    QString failure;
    try {
        auto separating = inBackground([self, id, audio] {
            return Diarizer::run(audio, [self, id](double f) { postSpeakerProgress(self, id, false, f); });
        });
        result = co_await std::move(separating);
    } catch (const std::exception& e) {
        failure = JobTexts::stepErrorText(e);
    }
    if (!self)
        co_return;
    // Nothing has been stored at this point, so after a failure the earlier turns and names stay
    // as they were.
    if (!result) {
        setSpeakerJob(id, std::nullopt);
        AppLog::error(u"diarization failed: "_s + failure);
        setError(ErrorMap::speakers, id, tr("区分说话人没有成功：%1").arg(failure));
        co_return;
    }
    if (!store_.meta(id)) {
        setSpeakerJob(id, std::nullopt); // deleted meanwhile
        co_return;
    }

    SpeakerFile file(result->turns);
    // An empty result is left as no value at all: editSpeakers() and fillVoices() read a missing
    // value as vectors still to be computed.
    if (!result->voices.isEmpty())
        file.voices = result->voices;
    // Names are filled in by precedence: the microphone's speaker, then names carried over from
    // the earlier file, then matches from the voice book. The later steps pass over a speaker who
    // already has a name and a name already in use.
    if (const auto me = Speakers::micSpeaker(file.turns, store_.levels(id)))
        file.names.insert(*me, Speakers::meName(SpeechLanguages::isEnglishUI()));
    if (const auto earlier = store_.speakers(id)) {
        // Names that came from the voice book and not from the user. They are compared by
        // lowercased name, since a speaker's id in the earlier run need not mean the same voice in
        // this one.
        QSet<QString> recognizedBefore;
        for (const QString& name : earlier->recognized.value_or(QMap<QString, QString>()))
            recognizedBefore.insert(name.toLower());
        const QMap<QString, QString> carried = VoiceBook::carryNames(*earlier, file.turns);
        for (auto it = carried.begin(); it != carried.end(); ++it) {
            if (file.names.contains(it.key()) || VoiceBook::nameTaken(*it, file.names))
                continue;
            file.names.insert(it.key(), *it);
            // The mark travels with the name. Without it voiceFillJob() would take a recognized
            // name for one the user gave and learn from it.
            if (recognizedBefore.contains(it->toLower())) {
                if (!file.recognized)
                    file.recognized.emplace();
                file.recognized->insert(it.key(), *it);
            }
        }
    }
    if (RecordingPrefs::recognizeVoices() && !voiceBook_.empty()) {
        QMap<QString, std::vector<float>> unnamed;
        for (auto it = result->voices.begin(); it != result->voices.end(); ++it)
            if (!file.names.contains(it.key()))
                unnamed.insert(it.key(), *it);
        const QMap<QString, VoiceProfile> matched = VoiceBook::match(unnamed, voiceBook_);
        for (auto it = matched.begin(); it != matched.end(); ++it) {
            if (VoiceBook::nameTaken(it->name, file.names))
                continue;
            file.names.insert(it.key(), it->name);
            if (!file.recognized)
                file.recognized.emplace();
            file.recognized->insert(it.key(), it->name);
        }
        if (file.recognized)
            AppLog::info(u"speakers "_s + id + u": recognized "_s + QString::number(file.recognized->size()) +
                         u" known voice(s)"_s);
    }

    storeSpeakerFile(id, file);
    setSpeakerJob(id, std::nullopt);
    raiseRevision();
    refreshOutputs(id);
    if (manual) {
        const std::vector<TranscriptParagraph> paragraphs = readableParagraphs(id);
        // Built from the bare turns, so names found above have no part in the count of speakers.
        const SpeakerFile plain(result->turns);
        if (Speakers::order(paragraphs, Speakers::speakerIDs(paragraphs, plain)).size() < 2)
            setError(ErrorMap::speakers, id, tr("这条录音里只听出一个人在说话，所以文字稿里不标名字。"));
    }
}

void AppModel::postSpeakerProgress(QPointer<AppModel> model, const QString& id, bool download, double fraction)
{
    // Progress arrives on the working thread, so the text is set by a queued call on the
    // application object's thread. That object is the target because the model may be gone when
    // the call runs, which is tested there. A fraction of 0.427 shows as 42%.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, id, download, fraction] {
            if (!model)
                return;
            model->setSpeakerJobText(id,
                                     (download ? tr("正在下载区分说话人的模型（%1%）…") : tr("正在区分说话人（%1%）…"))
                                         .arg(percent(fraction)));
        },
        Qt::QueuedConnection);
}

void AppModel::setSpeakerJobText(const QString& id, const QString& text)
{
    // A late report must not bring back a job that has ended.
    if (speakerJobs_.contains(id) && speakerJobs_.value(id) != text)
        setSpeakerJob(id, text);
}

// --- Writing speakers.json ------------------------------------------------------------

void AppModel::storeSpeakerFile(const QString& id, const SpeakerFile& file)
{
    // Memory comes first, so the views have the change even if the write fails. A newer file for
    // the same id replaces the one still waiting, and only the newest is written.
    setSpeakerFile(id, file);
    unsavedSpeakers_.insert(id, file);
    writeUnsavedSpeakers();
}

void AppModel::writeUnsavedSpeakers()
{
    // The text also serves as the mark of this error: a later success clears this message and no
    // other, and the log gets no new line while it already stands.
    const QString notice = tr("说话人的改动暂时没能存进文件，会自动再存；改动还在。");
    // The loop head has no step: erase() already returns the next entry, and only an entry that is
    // kept moves the iterator on.
    for (auto it = unsavedSpeakers_.begin(); it != unsavedSpeakers_.end();) {
        // A copy, because the id is still needed after erase() has removed the entry that owns the
        // key.
        const QString id = it.key();
        try {
            store_.writeSpeakers(*it, id);
            it = unsavedSpeakers_.erase(it);
            if (errors(ErrorMap::speakers).value(id) == notice)
                setError(ErrorMap::speakers, id, std::nullopt);
        } catch (const SessionStoreError& e) {
            if (e.which() == SessionStoreError::Case::noSuchRecording || !store_.meta(id)) {
                it = unsavedSpeakers_.erase(it); // the recording is gone: nothing to keep it for
                continue;
            }
            if (errors(ErrorMap::speakers).value(id) != notice)
                AppLog::error(u"speakers.json of "_s + id + u" not saved: "_s + e.userText());
            setError(ErrorMap::speakers, id, notice);
            ++it;
        }
    }
    // One timer serves all waiting files. A running one is not started over, so frequent edits
    // cannot keep putting off the retry.
    if (!unsavedSpeakers_.isEmpty() && !speakerRetry_.isActive())
        speakerRetry_.start(speakerRetryMs);
}

// --- Edits and the voice book ---------------------------------------------------------

void AppModel::editSpeakers(const QString& id, const std::function<void(SpeakerFile&)>& change)
{
    auto file = speakerFile(id);
    if (!file)
        return;
    // Compared with the names after the change: the first loop finds new and altered ones, the
    // second those removed.
    const QMap<QString, QString> before = file->names;
    change(*file);
    bool needVoices = false;
    for (auto it = file->names.begin(); it != file->names.end(); ++it) {
        // contains() is needed as well, because value() gives an empty string for a missing key
        // and a new entry with an empty name would look unchanged.
        if (before.value(it.key()) == *it && before.contains(it.key()))
            continue;
        // A name that differs from the recognized one is the user's own from now on.
        if (file->recognized && file->recognized->value(it.key()) != *it)
            file->recognized->remove(it.key());
        if (file->voices)
            learnVoice(it.key(), *it, *file);
        else
            needVoices = true;
    }
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!file->names.contains(it.key()) && file->recognized)
            file->recognized->remove(it.key());
    storeSpeakerFile(id, *file);
    raiseRevision();
    refreshOutputs(id);
    // Last, because voiceFillJob() reads the speaker file again and has to find the new name in
    // it.
    if (needVoices)
        fillVoices(id);
}

void AppModel::learnVoice(const QString& speaker, const QString& name, SpeakerFile& file)
{
    // Both labels are left out whatever the present language is, since the file may have been
    // named under the other one.
    if (!RecordingPrefs::recognizeVoices() || name == u"我"_s || name == u"Me"_s)
        return;
    const auto voice = VoiceBook::voice(Speakers::resolveMerged(speaker, file), file);
    if (!voice)
        return;
    // A speaker given another name first has the earlier one unlearned: "Anna" changed to "Ben"
    // takes back Anna's share before Ben is learned. A change of case only, "anna" to "Anna", ends
    // here.
    if (file.learned && file.learned->contains(speaker)) {
        const QString earlier = file.learned->value(speaker);
        if (earlier.toLower() == name.toLower())
            return;
        setVoiceBook(VoiceBook::unlearn(voiceBook_, earlier));
    }
    setVoiceBook(VoiceBook::learn(voiceBook_, name, *voice, QDateTime::currentDateTimeUtc(), QUuid::createUuid()));
    if (!file.learned)
        file.learned.emplace();
    file.learned->insert(speaker, name);
    VoiceBook::save(voiceBook_, VoiceBook::fileURL(dataRoot()));
    AppLog::info(u"voice learned: "_s + QString::number(voiceBook_.size()) + u" known"_s);
}

void AppModel::fillVoices(const QString& id)
{
    // The request is not queued. The next edit that adds or changes a name in a file without
    // voices asks again.
    if (!RecordingPrefs::recognizeVoices() || voiceFill_ || !speakerJobs_.isEmpty() || !Diarizer::modelsInstalled())
        return;
    const auto file = speakerFile(id);
    if (!file || file->voices)
        return;
    // Set before the call, because the task starts at once and resets it when done; set
    // afterwards, it could stay behind with no fill running.
    voiceFill_ = TaskHandle();
    voiceFillJob(id, VoiceBook::longestTurns(file->turns, VoiceBook::spansPerSpeaker));
}

QCoro::Task<> AppModel::voiceFillJob(QString id, QMap<QString, std::vector<TimeSpan>> spans)
{
    const QPointer<AppModel> self(this);
    // Holds a share of the service, so it lives through the wait even if the model does not.
    const std::shared_ptr<SpeakerService> speakers = services_.speakers;
    std::optional<QMap<QString, std::vector<float>>> voices;
    try {
        auto computing = speakers->voiceVectors(store_.audioURL(id), spans);
        voices = co_await std::move(computing);
    } catch (const std::exception& e) {
        if (self)
            AppLog::error(u"voices for "_s + id + u": "_s + JobTexts::stepErrorText(e));
    }
    if (!self)
        co_return;
    if (voices && !voices->isEmpty()) {
        // Read again, as edits or a new speaker job may have replaced the file during the wait.
        // Vectors that are already there are kept.
        auto file = speakerFile(id);
        if (file && !file->voices) {
            file->voices = *voices;
            // Names the voice book supplied itself are not learned back into it.
            for (auto it = file->names.begin(); it != file->names.end(); ++it)
                if (!file->recognized || file->recognized->value(it.key()) != *it)
                    learnVoice(it.key(), *it, *file);
            storeSpeakerFile(id, *file);
            raiseRevision();
        }
    }
    // Done after a failure too, or a waiting speaker job would never go on. The reset precedes the
    // signal because the waiting loop tests the handle when it wakes.
    voiceFill_.reset();
    emit voiceFillFinished();
}

void AppModel::forgetVoice(const QUuid& profile)
{
    // Only the profile leaves the book; names already given in recordings stay.
    std::vector<VoiceProfile> book = voiceBook_;
    std::erase_if(book, [&](const VoiceProfile& p) { return p.id == profile; });
    setVoiceBook(book);
    VoiceBook::save(voiceBook_, VoiceBook::fileURL(dataRoot()));
}

void AppModel::forgetAllVoices()
{
    setVoiceBook({});
    VoiceBook::save(voiceBook_, VoiceBook::fileURL(dataRoot()));
}
