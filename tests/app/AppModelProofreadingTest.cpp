#include "SummaryFixture.h"

#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ModelSpec.h"
#include "services/RecordingPrefs.h"
#include "summary/Cleanup.h"
#include "summary/TranscriptCleaner.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <map>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = ProviderProfile::Kind;

using AppModelProofreadingTest = SummaryFixture;

namespace {

// Forty minutes of a live transcript, one 43-character line a minute.
std::vector<TranscriptSegment> liveMinutes()
{
    std::vector<TranscriptSegment> segments;
    for (int i = 0; i < 40; ++i)
        segments.push_back({i * 60.0, i * 60.0 + 5, u"章三说"_s + QString(40, u'字')});
    return segments;
}

// A keyring that notes each read and the thread it came on.
class WatchedKeyring : public SecretStore {
public:
    std::atomic<int> reads = 0;
    std::atomic<bool> onMainThread = false;
    QMutex mutex;
    std::map<QString, QString> secrets;

    bool isAvailable() override { return true; }
    std::optional<QString> read(const QString& account) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onMainThread = true;
        ++reads;
        QMutexLocker lock(&mutex);
        const auto it = secrets.find(account);
        return it == secrets.end() ? std::nullopt : std::optional(it->second);
    }
    void write(const QString& account, const QString& secret) override
    {
        QMutexLocker lock(&mutex);
        secrets[account] = secret;
    }
    void remove(const QString& account) override
    {
        QMutexLocker lock(&mutex);
        secrets.erase(account);
    }
};

}  // namespace

TEST_F(AppModelProofreadingTest, TheClientFactory)
{
    AppModel& m = make();
    const auto noProfile = m.makeClient(QUuid::createUuid());
    EXPECT_FALSE(noProfile.client);
    EXPECT_TRUE(noProfile.error.startsWith(u"还没有接 AI。打开设置 › AI 接口"_s));

    ProviderProfile remote = ProviderProfile::custom();
    remote.name = u"远方"_s;
    remote.baseURL = u"https://api.example.com/v1"_s;
    remote.model = u"m"_s;
    ProviderProfile ollama = ProviderProfile::custom();
    ollama.name = u"Ollama"_s;
    ollama.baseURL = u"http://localhost:11434/v1"_s;
    ollama.model = u"qwen"_s;
    providers->setProfiles({remote, ollama});
    providers->select(remote.id);
    EXPECT_EQ(m.makeClient().error, u"「远方」还没填 API Key。打开设置 › AI 接口，粘贴服务商给你的 Key。"_s);
    EXPECT_EQ(m.makeClient(ollama.id).client->profile(), ollama);  // a local address needs no key
    EXPECT_TRUE(m.makeClient(ollama.id).client->apiKey().isEmpty());
    EXPECT_FALSE(m.makeClient(QUuid::createUuid()).client);  // an unknown id falls back to the active profile
    keys->setKey(u"sk-remote"_s, remote.id);
    const auto keyed = m.makeClient();
    ASSERT_TRUE(keyed.client);
    EXPECT_EQ(keyed.client->apiKey(), u"sk-remote"_s);
    EXPECT_TRUE(keyed.error.isEmpty());

    // The built-in local model: a client only once its model is ready (here it never is).
    providers->addLocalAI(true);
    EXPECT_EQ(m.makeClient().error, u"本机 AI 的模型还没下载完。打开设置 › AI 接口查看进度。"_s);
    EXPECT_FALSE(m.cleaner(u"2025-03-01_100000"_s));
    EXPECT_TRUE(m.cleaners().isEmpty());
}

TEST_F(AppModelProofreadingTest, TheLocalModelIsOfferedOnlyWhenItCanBeDownloaded)
{
    // No digest of its own, and a plain-http hub away from this machine that could not vouch for one.
    ModelSpec spec = ModelSpec::chat();
    spec.folderPath = u"Models/Test"_s;
    spec.sources = {QUrl(u"http://hub.invalid/m.gguf"_s)};
    LocalAIServer localServer(spec);
    LocalAIModel local(spec, *providers, localServer);
    services.chatModel = &local;
    AppModel& m = make();
    const QString error = m.makeClient().error;
    EXPECT_FALSE(error.contains(u"下载「本机 AI」"_s)) << error.toStdString();
    EXPECT_EQ(error, u"还没有接 AI。打开设置 › AI 接口，选一个服务商填上 API Key。本机 AI 现在下载不了："
                     "拿不到模型发布方公布的校验值（SHA-256），没法确认下载的文件完好，所以没有下载。稍后再试。"_s);

    // The shipped model, whose hub gives the digest, is still offered.
    LocalAIModel shipped(ModelSpec::chat(), *providers, localServer);
    services.chatModel = &shipped;
    model.reset();
    EXPECT_TRUE(make().makeClient().error.contains(u"下载「本机 AI」（约 2.7 GB"_s));
    model.reset();  // the model goes before the local models it was made with
}

TEST_F(AppModelProofreadingTest, TheProofreadingJob)
{
    ModelPeer& service = connect(Kind::anthropic);
    const SessionMeta meta = seed(530);
    AppModel& m = make();
    const auto cleaner = m.cleaner(meta.id);
    ASSERT_TRUE(cleaner);
    EXPECT_EQ(m.cleaner(meta.id), cleaner);  // one per recording
    watchStatus(m, meta.id);
    const qint64 revision = m.revision();
    m.startProofreading(meta.id);
    EXPECT_EQ(m.jobs().value(meta.id).status, u"正在校对转写稿…"_s);
    m.startProofreading(meta.id);  // a second start while it runs does nothing
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }, 20'000));

    EXPECT_EQ(statuses, (QStringList{u"正在校对转写稿…"_s, u"正在校对转写稿（0/3）…"_s, u"正在校对转写稿（1/3）…"_s,
                                     u"正在校对转写稿（2/3）…"_s, u"正在校对转写稿（3/3）…"_s, u"(none)"_s}));
    EXPECT_EQ(service.exchanges().size(), 4u);
    EXPECT_EQ(service.maxInFlight(), 3);
    const auto cleaned = library().cleaned(meta.id);
    ASSERT_TRUE(cleaned);
    for (const auto& p : cleaned->paragraphs)
        EXPECT_TRUE(p.text.contains(u"张三"_s) || !p.text.contains(u"章三"_s));
    EXPECT_TRUE(Cleanup::pending(Transcript::paragraphs(library().transcript(meta.id)), *cleaned).empty());
    EXPECT_TRUE(m.cleaners().isEmpty());  // the next use reads cleaned.json again
    EXPECT_GT(m.revision(), revision);
    EXPECT_TRUE(m.summaryErrors().isEmpty());
    EXPECT_TRUE(server->calls().empty());  // proofreading posts no notice

    // Already done: the entry comes and goes without a progress line.
    statuses.clear();
    m.startProofreading(meta.id);
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }));
    EXPECT_EQ(statuses, (QStringList{u"正在校对转写稿…"_s, u"(none)"_s}));
    EXPECT_EQ(service.exchanges().size(), 4u);
    // A progress line after the entry is gone changes nothing.
    m.proofreadingProgressHandler(meta.id)(1, 2);
    EXPECT_FALSE(m.jobs().contains(meta.id));
}

TEST_F(AppModelProofreadingTest, EveryBlockFailingIsAFailure)
{
    connect(Kind::openAICompatible, [](const ModelExchange&) {
        ModelAnswer a = ModelAnswer::of(u"upstream down"_s);
        a.status = 502;
        return a;
    });
    const SessionMeta meta = seed(240);
    AppModel& m = make();
    m.cleaner(meta.id)->retryUnit = 5ms;
    m.startProofreading(meta.id);
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }, 20'000));
    const QString error = m.summaryErrors().value(meta.id);
    EXPECT_TRUE(error.startsWith(u"校对失败：每一段都没有拿到 AI 的回答。"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"502"_s));
    const QString text = log();
    EXPECT_TRUE(text.contains(u"proofreading failed for a block at 0.0s (try 3)"_s));
    EXPECT_TRUE(text.contains(u"ERROR summary "_s + meta.id + u": 校对失败"_s));
}

TEST_F(AppModelProofreadingTest, ProofreadingThatCannotStart)
{
    const SessionMeta meta = seed(60);
    const SessionMeta empty = addRecording(2);
    AppModel& m = make();
    m.startProofreading(meta.id);
    EXPECT_TRUE(m.summaryErrors().value(meta.id).startsWith(u"还没有接 AI。"_s));
    connect(Kind::openAICompatible);
    m.startProofreading(empty.id);  // nothing to proofread: no entry, no error
    EXPECT_TRUE(m.jobs().isEmpty());
    EXPECT_FALSE(m.summaryErrors().contains(empty.id));

    // The local profile before its model is there: the factory's text.
    providers->addLocalAI(true);
    m.startProofreading(meta.id);
    EXPECT_TRUE(m.summaryErrors().value(meta.id).startsWith(u"本机 AI 的模型还没下载完。"_s));
    EXPECT_TRUE(m.jobs().isEmpty());
}

TEST_F(AppModelProofreadingTest, TheLocalModelNeverProofreads)
{
    ModelPeer& service = connect(Kind::openAICompatible);
    // A local model file of its exact size counts as ready.
    ModelSpec spec = ModelSpec::chat();
    spec.folderPath = u"Models/Test"_s;
    spec.fileName = u"test.gguf"_s;
    spec.fileBytes = 4;
    writeFile(spec.modelFile(), "gguf");
    LocalAIServer localServer(spec);
    LocalAIModel local(spec, *providers, localServer);
    ASSERT_TRUE(local.isReady());
    services.chatModel = &local;
    providers->addLocalAI(true);
    const SessionMeta meta = seed(530);
    AppModel& m = make();
    EXPECT_TRUE(m.makeClient().client->profile().isLocalAI());
    EXPECT_FALSE(m.cleaner(meta.id));
    m.startProofreading(meta.id);
    EXPECT_TRUE(m.summaryErrors().value(meta.id).startsWith(u"本机 AI 不做校对：小模型改错字常常改错。"_s));
    EXPECT_TRUE(m.jobs().isEmpty());

    // The summary job with "autoClean" on still sends no block to anyone.
    auto job = m.writeSummary(meta.id, SummaryTemplate::talk(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(meta.id); }));
    EXPECT_TRUE(service.exchanges().empty());
    EXPECT_FALSE(library().cleaned(meta.id));
    model.reset();  // the model goes before the local model it was made with
}

TEST_F(AppModelProofreadingTest, ProofreadingWhileRecording)
{
    ModelPeer& service = connect(Kind::openAICompatible);
    AppModel& m = make();
    SessionMeta live = library().create(RecordingKind::online, u"zh-CN"_s);
    recorder->setCurrent(live);
    recorder->setPhase(Recorder::Phase::recording);
    const std::vector<TranscriptSegment> segments = liveMinutes();
    m.cleanWhileRecording({segments.begin(), segments.begin() + 20});  // 860 settled characters
    settle();
    EXPECT_TRUE(service.exchanges().empty());
    m.cleanWhileRecording(segments);
    ASSERT_TRUE(waitFor([&] { return !service.exchanges().empty() && !m.cleaner(live.id)->isLive(); }));
    EXPECT_EQ(service.exchanges().size(), 1u);
    EXPECT_FALSE(service.exchanges()[0].user.contains(u"[00:39:00]"_s));  // the last paragraph waits
    EXPECT_FALSE(library().cleaned(live.id)->paragraphs.empty());

    RecordingPrefs::setAutoClean(false);
    m.cleanWhileRecording(segments);
    settle();
    EXPECT_EQ(service.exchanges().size(), 1u);
}

TEST_F(AppModelProofreadingTest, TheUsersEditOfASummaryIsNeverDroppedSilently)
{
    const SessionMeta meta = seed(60);
    AppModel& m = make();
    EXPECT_FALSE(m.saveSummaryEdit(meta.id, u"# 我改过的"_s));
    EXPECT_EQ(library().summary(meta.id), u"# 我改过的"_s);

    m.setJob(meta.id, SummaryJob{u"正在写总结…"_s, {}});
    const auto refused = m.saveSummaryEdit(meta.id, u"# 第二版"_s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, u"总结正在生成，这次修改没有保存。等它写完再保存一次。"_s);
    EXPECT_EQ(library().summary(meta.id), u"# 我改过的"_s);
    m.setJob(meta.id, std::nullopt);

    // summary.md cannot be replaced (a folder stands in its way): the failure comes back.
    QFile::remove(library().summaryURL(meta.id));
    ASSERT_TRUE(QDir().mkpath(library().summaryURL(meta.id) + u"/blocked"_s));
    const auto failed = m.saveSummaryEdit(meta.id, u"# 第三版"_s);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->startsWith(u"修改没有保存："_s));
    EXPECT_TRUE(log().contains(u"summary edit "_s + meta.id));
}

TEST_F(AppModelProofreadingTest, WhileRecordingTheKeyringIsAskedOnceAndNeverOnTheMainThread)
{
    auto ring = std::make_unique<WatchedKeyring>();
    WatchedKeyring& watched = *ring;
    keys = std::make_unique<KeyFile>(home.path(u"keys.json"_s), std::move(ring));
    providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
    services.providers = providers.get();
    services.keys = keys.get();
    ProviderProfile remote = ProviderProfile::custom();
    remote.name = u"远方"_s;
    remote.baseURL = u"http://[::1]:9/v1"_s;  // needs a key; nothing listens there
    remote.model = u"m"_s;
    providers->setProfiles({remote});
    providers->select(remote.id);
    const SessionMeta done = seed(60);
    AppModel& m = make();
    SessionMeta live = library().create(RecordingKind::online, u"zh-CN"_s);
    recorder->setCurrent(live);
    recorder->setPhase(Recorder::Phase::recording);
    const std::vector<TranscriptSegment> segments = liveMinutes();

    // Jobs started meanwhile on other recordings read the key off the main thread too.
    const QString noKey = u"「远方」还没填 API Key。打开设置 › AI 接口，粘贴服务商给你的 Key。"_s;
    m.startProofreading(done.id);
    ASSERT_TRUE(waitFor([&] { return m.summaryErrors().value(done.id) == noKey; }));
    auto summary = m.writeSummary(done.id, SummaryTemplate::talk(), std::nullopt);
    m.generateReport(done.id, true, false);
    ASSERT_TRUE(waitFor([&] { return m.reportErrors().value(done.id) == noKey && watched.reads == 3; }));
    EXPECT_FALSE(watched.onMainThread);
    watched.reads = 0;

    // No key: that there is no client is kept, not asked again with every segment.
    for (int i = 0; i < 3; ++i)
        m.cleanWhileRecording(segments);
    ASSERT_TRUE(waitFor([&] { return watched.reads >= 1; }));
    settle();
    m.cleanWhileRecording(segments);
    settle();
    EXPECT_EQ(watched.reads, 1);
    EXPECT_FALSE(m.cleaners().contains(live.id));

    // A key is saved: it is read again, and the proofreader starts with it.
    keys->setKey(u"sk-live"_s, remote.id);
    m.cleanWhileRecording(segments);
    ASSERT_TRUE(waitFor([&] { return m.cleaners().contains(live.id); }));
    EXPECT_EQ(watched.reads, 2);
    EXPECT_FALSE(watched.onMainThread);
}
