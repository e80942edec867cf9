// The client factory of the language-model jobs, the recordings' proofreaders,
// the proofreading job and the user's own edit of a summary.

#include "app/model/AppModel.h"

#include "ai/KeyFile.h"
#include "ai/LocalAIModel.h"
#include "ai/ProviderStore.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "summary/TranscriptCleaner.h"
#include "vocabulary/ReplacementRules.h"
#include "vocabulary/Vocabulary.h"

#include <QPointer>

using namespace Qt::StringLiterals;

// Picks the provider and key for language-model work, then uses that client to proofread
// transcripts, either on request or while a recording runs. Both routes share cleaners_, so a
// proofreading asked for later can go on with the cleaner that was fed live. jobs_ and
// choosingClient_ keep out a second proofreading of the same recording, and jobs_ also blocks
// saving a summary edit. The coroutines hold a QPointer to the model and test it after a wait
// before touching members, since the model can be destroyed while they are suspended.
const KeyFile& AppModel::keys() const { return services_.keys ? *services_.keys : KeyFile::shared(); }

std::optional<ProviderProfile> AppModel::chosenProfile(const std::optional<QUuid>& profileID) const
{
    // An ID that matches no stored profile is not an error: the search falls through to the active
    // profile, the same answer as for no ID.
    if (profileID)
        for (const ProviderProfile& p : providers().profiles())
            if (p.id == *profileID)
                return p;
    return providers().active();
}

AppModel::ClientChoice AppModel::makeClient(const std::optional<QUuid>& profileID) const
{
    const std::optional<ProviderProfile> profile = chosenProfile(profileID);
    // With no profile, or the local one, an empty key is passed on; clientFor does not look at it
    // in those cases.
    const bool needsKey = profile && !profile->isLocalAI();
    return clientFor(profile, needsKey ? keys().apiKey(profile->id) : QString());
}

// Makes the same choice as makeClient but awaits the key instead of blocking on it. The profile is
// copied before the wait, so a provider change meanwhile does not alter the result; a caller that
// cares must notice it, as resolveLiveClient does.
QCoro::Task<AppModel::ClientChoice> AppModel::makeClientAsync(std::optional<QUuid> profileID)
{
    const QPointer<AppModel> self(this);
    const std::optional<ProviderProfile> profile = chosenProfile(profileID);
    QString key;
    if (profile && !profile->isLocalAI()) {
        auto reading = keys().apiKeyAsync(profile->id);
        key = co_await std::move(reading);
    }
    if (!self)
        co_return ClientChoice{};
    co_return clientFor(profile, key);
}

AppModel::ClientChoice AppModel::clientFor(const std::optional<ProviderProfile>& profile, const QString& key) const
{
    if (!profile) {
        // The local model is offered only while its download can still be checked and installed.
        if (services_.chatModel && !services_.chatModel->unavailableText().isEmpty())
            return {std::nullopt,
                    tr("还没有接 AI。打开设置 › AI 接口，选一个服务商填上 API Key。本机 AI 现在下载不了：%1")
                        .arg(services_.chatModel->unavailableText())};
        return {std::nullopt, tr("还没有接 AI。打开设置 › AI 接口：可以下载「本机 AI」（约 2.7 GB，不用 API Key，"
                                 "录音内容不出这台电脑），或选一个服务商填上 API Key。")};
    }
    if (profile->isLocalAI()) {
        if (services_.chatModel && services_.chatModel->isReady())
            return {LLMClient(*profile, QString()), {}};
        return {std::nullopt, tr("本机 AI 的模型还没下载完。打开设置 › AI 接口查看进度。")};
    }
    // A server on this machine may run without a key, so a base URL with either name in it passes
    // with an empty one, whatever its port or path.
    if (!key.isEmpty() || profile->baseURL.contains(u"localhost"_s) || profile->baseURL.contains(u"127.0.0.1"_s))
        return {LLMClient(*profile, key), {}};
    return {std::nullopt, tr("「%1」还没填 API Key。打开设置 › AI 接口，粘贴服务商给你的 Key。").arg(profile->name)};
}

// A cleaner already kept for the recording is returned without looking at the provider again.
// nullptr means that no client could be made or that the local model is in use.
std::shared_ptr<TranscriptCleaner> AppModel::cleaner(const QString& id)
{
    if (const auto it = cleaners_.constFind(id); it != cleaners_.constEnd())
        return *it;
    const ClientChoice choice = makeClient();
    if (!choice.client)
        return nullptr;
    return makeCleaner(id, *choice.client);
}

std::shared_ptr<TranscriptCleaner> AppModel::makeCleaner(const QString& id, const LLMClient& client)
{
    if (client.profile().isLocalAI())
        return nullptr;  // the local model does not proofread
    const QString root = dataRoot();
    // These are functions, not values, so the files are read when the cleaner calls them. They
    // capture the root path and not the model, and so stay valid after it is gone.
    TranscriptCleaner::Inputs inputs{
        [root] { return ReplacementRules::promptText(ReplacementRules::load(ReplacementRules::fileURL(root))); },
        [root] { return Vocabulary::load(Vocabulary::fileURL(root)); }};
    auto made = std::make_shared<TranscriptCleaner>(id, client, store_, std::move(inputs));
    cleaners_.insert(id, made);
    return made;
}

std::function<void(int, int)> AppModel::proofreadingProgressHandler(const QString& id)
{
    return [self = QPointer<AppModel>(this), id](int done, int total) {
        // A late call must not write: setJob would bring back a job that has already ended.
        if (!self || !self->jobs_.contains(id))
            return;
        SummaryJob job = self->jobs_.value(id);
        job.status = tr("正在校对转写稿（%1/%2）…").arg(done).arg(total);
        self->setJob(id, job);
    };
}

namespace {

// proofread starts this without awaiting it, so the parameters are taken by value: the coroutine's
// own share of the cleaner keeps it alive whatever happens to the entry in cleaners_.
QCoro::Task<> proofreadingJob(QPointer<AppModel> model, std::shared_ptr<TranscriptCleaner> cleaner,
                              std::vector<TranscriptParagraph> paragraphs, QString id)
{
    const auto progress = model->proofreadingProgressHandler(id);
    auto running = cleaner->run(std::move(paragraphs), progress);
    co_await std::move(running);
    if (!model)
        co_return;
    // A run that got no answer for any block did nothing: say so instead of ending quietly.
    const TranscriptCleaner::Outcome outcome = cleaner->lastOutcome();
    // Only a total loss is reported: of 5 blocks, 4 failed raises nothing and 5 failed does.
    // Without the first test a run of zero blocks would count as failed, since 0 equals 0.
    if (outcome.blocks > 0 && outcome.failed == outcome.blocks)
        model->setFailure(AppModel::FailedJob::proofreading, id,
                          AppModel::tr("校对失败：每一段都没有拿到 AI 的回答。%1").arg(outcome.lastError));
    // With the finished cleaner dropped, the next proofreading builds a new one from the provider
    // and key in use then.
    model->cleaners().remove(id);
    model->setJob(id, std::nullopt);
    model->refreshOutputs(id);
    model->reloadSessions();
    model->raiseRevision();
}

}  // namespace

void AppModel::startProofreading(const QString& id) { proofread(id); }

QCoro::Task<> AppModel::proofread(QString id)
{
    // choosingClient_ covers the wait for the key, when jobs_ does not hold the ID yet and a
    // second request would start a second run.
    if (jobs_.contains(id) || choosingClient_.contains(id) || !SessionStore::isValidId(id))
        co_return;
    const QPointer<AppModel> self(this);
    choosingClient_.insert(id);
    auto making = makeClientAsync(std::nullopt);
    const ClientChoice choice = co_await std::move(making);
    if (!self)
        co_return;
    choosingClient_.remove(id);
    // Another job for this recording may have started during the wait.
    if (jobs_.contains(id))
        co_return;
    if (!choice.client) {
        setError(ErrorMap::summary, id, choice.error.isEmpty() ? std::nullopt : std::optional(choice.error));
        co_return;
    }
    // makeCleaner would refuse the local model with a bare nullptr; testing here first gives the
    // user a reason.
    if (choice.client->profile().isLocalAI()) {
        setError(ErrorMap::summary, id,
                 tr("本机 AI 不做校对：小模型改错字常常改错。想校对，请在设置 › AI 接口里把一个 AI 服务商设为使用中。"
                    "替换规则和常用词表照常生效。"));
        co_return;
    }
    std::vector<TranscriptParagraph> paragraphs =
        Transcript::paragraphs(store_.transcript(id), Transcript::paragraphMaxChars, Transcript::paragraphGap);
    if (paragraphs.empty())
        co_return;
    std::shared_ptr<TranscriptCleaner> made = cleaners_.value(id);
    if (!made)
        made = makeCleaner(id, *choice.client);
    if (!made)
        co_return;
    setError(ErrorMap::summary, id, std::nullopt);
    // The job must be set before the run starts, because the progress handler ignores an ID that
    // has no job.
    setJob(id, SummaryJob{tr("正在校对转写稿…"), {}});
    proofreadingJob(QPointer<AppModel>(this), made, std::move(paragraphs), id);
}

void AppModel::cleanWhileRecording(const std::vector<TranscriptSegment>& segments)
{
    if (!RecordingPrefs::autoClean() || !recorder_->isRecording())
        return;
    const auto current = recorder_->current();
    if (!current)
        return;
    std::shared_ptr<TranscriptCleaner> made = cleaners_.value(current->id);
    if (!made) {
        // Segments come many times a minute: the keyring is asked once, off this thread.
        if (liveClient_ && liveClient_->keysRevision != keys().revision())
            liveClient_.reset();
        if (!liveClient_ && !liveClientPending_) {
            // resolveLiveClient may finish without suspending, and its call back into this method
            // would then nest. The flag stops that, and the lines below use the result directly.
            // If it does suspend, the flag is false again by the time it resumes, and it feeds the
            // segments itself.
            liveClientInline_ = true;
            resolveLiveClient();
            liveClientInline_ = false;
        }
        if (!liveClient_ || !liveClient_->choice.client)
            return;  // fed again once the client is known
        made = makeCleaner(current->id, *liveClient_->choice.client);
    }
    if (made)
        made->feedLive(Transcript::paragraphs(segments, Transcript::paragraphMaxChars, Transcript::paragraphGap));
}

QCoro::Task<> AppModel::resolveLiveClient()
{
    const QPointer<AppModel> self(this);
    const quint64 asked = liveClientAsked_;
    // Read before the wait on purpose: a key changed during it leaves the stored revision behind
    // the current one, so the next feed drops this client and asks again.
    const quint64 revision = keys().revision();
    liveClientPending_ = true;
    auto choosing = makeClientAsync(std::nullopt);
    ClientChoice choice = co_await std::move(choosing);
    if (!self)
        co_return;
    liveClientPending_ = false;
    if (asked != liveClientAsked_) {
        // A setting changed meanwhile: ask again with it.
        if (!liveClientInline_)
            cleanWhileRecording(recorder_->segments());
        co_return;
    }
    liveClient_ = LiveClient{revision, std::move(choice)};
    if (!liveClientInline_)
        cleanWhileRecording(recorder_->segments());
}

// Returns nullopt once the text is saved, otherwise the reason to show the user.
std::optional<QString> AppModel::saveSummaryEdit(const QString& id, const QString& text)
{
    // The editor keeps the text while it is refused, so nothing the user wrote is lost.
    if (jobs_.contains(id))
        return tr("总结正在生成，这次修改没有保存。等它写完再保存一次。");
    try {
        store_.saveSummary(text, id);
    } catch (const SessionStoreError& e) {
        AppLog::error(u"summary edit "_s + id + u": "_s + QString::fromUtf8(e.what()));
        return tr("修改没有保存：%1").arg(e.userText());
    }
    reloadSessions();
    raiseRevision();
    return std::nullopt;
}
