// Asking all recordings through the central model: a seeded library of 30
// recordings, a language-model service and the stand-in embedding server, both
// on 127.0.0.1.

#include "ModelFixture.h"

#include "ai/KeyFile.h"
#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ModelSpec.h"
#include "ai/ProviderStore.h"
#include "ask/AskAllJobs.h"
#include "ask/AskAllPrompts.h"
#include "ask/AskAllRecords.h"
#include "ask/AskIndexFiles.h"
#include "ask/AskJobs.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "library/SeriesText.h"
#include "platform/secrets/SecretStore.h"
#include "summary/SummaryPlan.h"
#include "support/Await.h"
#include "support/EmbeddingPeer.h"
#include "support/ModelPeer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// One seeded recording: its fact is said at 200 s, between talk every recording shares.
struct Seed {
    QString title;
    QString locale;
    // Holds no value for a recording that belongs to no series.
    std::optional<QString> series;
    QString fact;
};

// The order matters: questions() and the tests name recordings by their index here, such as 2 for
// the pricing course and 19 for the seed round. A new seed belongs at the end, and the counts of
// 30 in the tests move with it.
const std::vector<Seed>& seeds()
{
    static const std::vector<Seed> list = {
        {u"笔记方法"_s, u"zh-CN"_s, {}, u"整理笔记的时候先写结论，再写观点，最后写方法，这叫三层笔记法。"_s},
        {u"睡眠与效率"_s, u"zh-CN"_s, {}, u"每天午睡二十分钟，下午的专注力能提高三成。"_s},
        {u"产品定价课"_s, u"zh-CN"_s, u"产品课"_s, u"会员定价我们分三档，基础版每月二十九元，专业版每月九十九元。"_s},
        {u"用户访谈"_s, u"zh-CN"_s, u"产品课"_s, u"访谈用户时不要问你会不会买，要问你上次是怎么解决这个问题的。"_s},
        {u"增长实验"_s, u"zh-CN"_s, u"产品课"_s, u"注册转化率从百分之八提升到百分之十三，靠的是把注册步骤从五步减到两步。"_s},
        {u"咖啡烘焙"_s, u"zh-CN"_s, {}, u"浅烘的豆子酸味明显，深烘的豆子苦味更重，中烘最平衡。"_s},
        {u"家庭理财"_s, u"zh-CN"_s, {}, u"应急资金至少要留够六个月的生活费，放在随取随用的账户里。"_s},
        {u"跑步训练"_s, u"zh-CN"_s, {}, u"马拉松备赛的最后三周要减量，跑量降到平时的一半。"_s},
        {u"团队周会"_s, u"zh-CN"_s, {}, u"下周三之前要把招聘需求提交给人事部门。"_s},
        {u"摄影入门"_s, u"zh-CN"_s, {}, u"拍人像时光圈开大一点，背景虚化会更好看。"_s},
        {u"Weekly sync"_s, u"en-US"_s, u"AI Weekly"_s, u"The deadline for the model evaluation report moved to Friday the twelfth."_s},
        {u"Prompt design"_s, u"en-US"_s, u"AI Weekly"_s, u"Few-shot examples work best when they cover the edge cases, not just the happy path."_s},
        {u"Vector search talk"_s, u"en-US"_s, u"AI Weekly"_s, u"We chose cosine similarity over dot product because our embeddings are not normalized."_s},
        {u"Gardening basics"_s, u"en-US"_s, {}, u"Tomatoes need at least six hours of direct sunlight and deep watering twice a week."_s},
        {u"Public speaking"_s, u"en-US"_s, {}, u"Pause for two seconds after your key point so the audience can absorb it."_s},
        {u"Remote work"_s, u"en-US"_s, {}, u"Our team keeps core hours from ten to two so everyone overlaps across time zones."_s},
        {u"AI 产品复盘"_s, u"zh-CN"_s, {}, u"这次 launch 之后 retention 掉了百分之五，主要是 onboarding 太长。"_s},
        {u"Kubernetes 入门"_s, u"zh-CN"_s, {}, u"Pod 重启太频繁的话先看 liveness probe 的超时设置。"_s},
        {u"读书会 Atomic Habits"_s, u"zh-CN"_s, {}, u"习惯叠加就是把新习惯绑在一个旧习惯后面，比如刷牙后做十个俯卧撑。"_s},
        {u"Startup 融资"_s, u"zh-CN"_s, {}, u"种子轮我们估值两千万，出让百分之十五的股份。"_s},
        {u"家常菜"_s, u"zh-CN"_s, {}, u"红烧肉要先焯水，再用冰糖炒出糖色。"_s},
        {u"旅行攻略"_s, u"zh-CN"_s, {}, u"去京都最好避开樱花季的周末，人太多。"_s},
        {u"历史闲谈"_s, u"zh-CN"_s, {}, u"宋朝的商业很发达，出现了最早的纸币交子。"_s},
        {u"Chess openings"_s, u"en-US"_s, {}, u"The Sicilian defence gives black counterplay on the queenside."_s},
        {u"Bread baking"_s, u"en-US"_s, {}, u"Let the sourdough proof overnight in the fridge for a better crumb."_s},
        {u"Guitar practice"_s, u"en-US"_s, {}, u"Practise chord changes slowly with a metronome before speeding up."_s},
        {u"Design review"_s, u"en-US"_s, {}, u"The new settings page needs larger touch targets on mobile."_s},
        {u"音乐 Theory 课"_s, u"zh-CN"_s, {}, u"大调音阶的结构是全全半全全全半。"_s},
        {u"Python 分享"_s, u"zh-CN"_s, {}, u"列表推导式比 for 循环写起来更简洁。"_s},
        {u"心理学 101"_s, u"zh-CN"_s, {}, u"确认偏误让人只注意支持自己观点的信息。"_s},
    };
    return list;
}

// The twenty questions of the retrieval table and the recording that answers each.
const std::vector<std::pair<QString, int>>& questions()
{
    // The number is an index into seeds(), and into `ids` as well, which seedLibrary fills in the
    // same order. The last ten seeds answer no question; they are there to be ranked below the
    // right ones.
    static const std::vector<std::pair<QString, int>> list = {
        {u"三层笔记法是哪三层？"_s, 0},
        {u"午睡多久最合适？"_s, 1},
        {u"专业版会员每月多少钱？"_s, 2},
        {u"访谈用户时应该怎么提问？"_s, 3},
        {u"注册转化率是怎么提升的？"_s, 4},
        {u"深烘和浅烘的咖啡豆味道有什么区别？"_s, 5},
        {u"应急资金应该留多少？"_s, 6},
        {u"马拉松比赛前跑量怎么安排？"_s, 7},
        {u"招聘需求什么时候交？"_s, 8},
        {u"拍人像光圈怎么设置？"_s, 9},
        {u"When is the evaluation report due?"_s, 10},
        {u"What makes few-shot examples effective?"_s, 11},
        {u"Why did they use cosine similarity?"_s, 12},
        {u"番茄每天需要晒多少太阳？"_s, 13},  // asked in Chinese of an English talk
        {u"How long should I pause after a key point?"_s, 14},
        {u"What are the core hours of the team?"_s, 15},
        {u"为什么 retention 下降了？"_s, 16},
        {u"Pod 一直重启应该检查什么？"_s, 17},
        {u"什么是习惯叠加？"_s, 18},
        {u"种子轮估值多少？"_s, 19},
    };
    return list;
}

std::vector<TranscriptSegment> talk(const Seed& seed)
{
    // The small talk follows the recording's language, so recordings of one language differ just
    // in title and fact.
    const bool english = seed.locale.startsWith(u"en"_s);
    const QStringList chatter =
        english ? QStringList{u"Welcome everyone to today's session on "_s + seed.title + u'.',
                              u"Let's take a step back and look at the bigger picture."_s,
                              u"Feel free to jump in with questions at any time."_s,
                              u"Here is a quick story from last year that shows it."_s,
                              u"Okay, let's move on to the next part."_s, u"Thanks for listening, see you next time."_s}
                : QStringList{u"大家好，今天我们聊"_s + seed.title + u"。"_s, u"这个话题其实挺有意思的，我们一步一步来看。"_s,
                              u"大家有问题可以随时打断我。"_s, u"我先讲一个小故事，是去年发生的。"_s,
                              u"好，我们继续往下讲。"_s, u"谢谢大家，我们下次再见。"_s};
    std::vector<TranscriptSegment> out;
    double t = 0;
    for (int i = 0; i < chatter.size(); ++i) {
        // The first five lines start at 0, 40, 80, 120 and 160 s, which brings t to 200 for the
        // fact. Setting t to 240 then keeps the goodbye from starting at the same second.
        if (i == 5) {
            out.push_back({200, 206, seed.fact});
            t = 240;
        }
        out.push_back({t, t + 6, chatter[i]});
        t += 40;
    }
    return out;
}

// Adds to the model a key file, a provider store and two local servers. A test that never calls
// connect() has no language model and gets the found passages alone; one that uses make() instead
// of makeWithVectors() does not reach the embedding server.
class AskAllJobsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        keys = std::make_unique<KeyFile>(home.path(u"keys.json"_s));
        providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
        // The services hold plain pointers, so `providers` and `keys` must stay alive as long as
        // the model, and must be in place before make() passes `services` on.
        services.providers = providers.get();
        services.keys = keys.get();
        services.ask = std::make_shared<AskJobs>();
    }

    void TearDown() override
    {
        // The base takes the model down first, while the peer and the stores it talks to are still
        // there.
        ModelFixture::TearDown();
        peer.reset();
        // The temporary home is a member and is removed after TearDown, so a pool thread still
        // writing has to finish here, while its folder exists.
        QThreadPool::globalInstance()->waitForDone();  // a store write outlives its model
    }

    ModelPeer& connect(ModelPeer::Script script, qint64 contextTokens = 100000)
    {
        peer = std::make_unique<ModelPeer>(std::move(script), 5);
        ProviderProfile profile = peer->profile(ProviderProfile::Kind::openAICompatible);
        // The context size sets how much of the found text fits into a prompt; the tests about
        // cutting pass 2000.
        profile.contextTokens = contextTokens;
        providers->setProfiles({profile});
        providers->select(profile.id);
        return *peer;
    }

    // The 30 recordings, one a day from 1 March 2025, plus one still being recorded
    // and one without a transcript.
    void seedLibrary()
    {
        for (size_t i = 0; i < seeds().size(); ++i) {
            const Seed& s = seeds()[i];
            SessionMeta meta = addRecording(1, s.title, s.locale);
            // addRecording dates and saves the recording on 1 March; the date is then moved on by
            // the index, so seed 0 stays on the 1st and seed 29 lands on 30 March. Without the
            // second save the new date and the series would not reach the library.
            meta.createdAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), QTimeZone::utc()).addDays(qint64(i));
            meta.series = s.series;
            library().save(meta);
            library().saveTranscript(talk(s), meta.id);
            ids.push_back(meta.id);
        }
        SessionMeta running = addRecording(28, u"正在录"_s);
        running.state = SessionMeta::State::recording;
        library().save(running);
        // The running recording says nearly the words of the pricing question, so it would show up
        // among the hits if the search did not leave it out.
        library().saveTranscript({{0, 5, u"专业版会员每月多少钱"_s}}, running.id);
        runningID = running.id;
        emptyID = addRecording(29, u"还没转写"_s).id;
    }

    AppModel& makeWithVectors()
    {
        AppModel& m = make();
        // Both hooks are replaced before the first index run: the search model counts as present
        // without a download, and embedding requests go to the local server. A second model needs
        // them set again, since they live in its state.
        m.askAllState()->searchModelReady = [] { return true; };
        m.askAllState()->embedder = [this] { return SearchEmbedder(embedding); };
        return m;
    }

    // The recordings of a question's selection, best first, each once.
    static QStringList rankedRecordings(const AskAllEntry& e)
    {
        QStringList out;
        // A recording can have several hits; the best of them comes first and sets its place.
        for (const AskAllHit& h : e.hits)
            if (!out.contains(h.id))
                out.append(h.id);
        return out;
    }

    const AskAllEntry& askAndWait(AppModel& m, const QString& q)
    {
        AskAllJobs::askAll(m, q);
        EXPECT_TRUE(waitFor([&] { return !m.askAllState()->job(); }));
        // The reference points into the stored history and is good until that changes. A failed
        // question stores nothing, so tests that expect a failure call askAll themselves and look
        // at error().
        return m.askAllState()->entries().back();
    }

    std::unique_ptr<KeyFile> keys;
    std::unique_ptr<ProviderStore> providers;
    std::unique_ptr<ModelPeer> peer;
    EmbeddingPeer embedding;
    std::vector<QString> ids;
    QString runningID, emptyID;
};

// The R number the prompt gave the recording titled `title`.
QString labelOf(const QString& prompt, const QString& title)
{
    // A header opens a line as R, a number and the title, in Chinese or English punctuation. The
    // title is escaped because it may hold characters with a meaning in a pattern, and the
    // multiline option lets ^ match at every line. Without a match the result is a bare "R".
    const QRegularExpression header(u"^R(\\d+)(?:：《|: “)"_s + QRegularExpression::escape(title),
                                    QRegularExpression::MultilineOption);
    return u"R"_s + header.match(prompt).captured(1);
}

// Tells the first of a question's two model calls from the second; the opening is English for
// Chinese questions too.
bool isUnderstanding(const ModelExchange& e) { return e.user.startsWith(u"The user is searching"_s); }

}  // namespace

TEST_F(AskAllJobsTest, AQuestionIsUnderstoodSearchedAnsweredLinkedStoredAndDeepRead)
{
    seedLibrary();
    const QString pricing = seeds()[2].title;
    // One script plays all four roles, told apart by the prompt: understanding the question,
    // answering from excerpts, reading one part for the deep read, and the deep read's final
    // answer, which is whatever is left.
    ModelPeer& p = connect([&](const ModelExchange& e) {
        if (isUnderstanding(e))
            return ModelAnswer::of(u"```json\n{\"question\":\"产品课里专业版会员每月多少钱？\",\"zh\":[\"专业版\",\"定价\"],"
                                   u"\"en\":[\"membership price\"],\"from\":null,\"to\":null,\"series\":\"产品课\","
                                   u"\"kind\":\"specific\"}\n```"_s);
        if (e.user.startsWith(u"录音片段："_s))
            return ModelAnswer::of(u"专业版每月九十九元 ["_s + labelOf(e.user, pricing) + u" 00:03:21]，基础版二十九元 ["_s
                                   + labelOf(e.user, pricing) + u" 00:03:20]。"_s);
        if (e.user.contains(u"分段"_s) || e.user.startsWith(u"下面是一段长录音转写稿的第 "_s))
            return ModelAnswer::of(u"专业版九十九元 [R1 00:03:20]"_s);
        return ModelAnswer::of(u"细读后：专业版每月九十九元 [R1 00:03:20]。"_s);
    });
    AppModel& m = makeWithVectors();
    const auto state = m.askAllState();
    QStringList statuses;
    // The signal also fires for changes that leave the status alone. Nothing is noted before a job
    // exists, repeats are skipped, and "(none)" marks the end, so the list holds each step once
    // and in order.
    QObject::connect(state.get(), &AskAllState::changed, state.get(), [&] {
        const QString s = state->job() ? state->job()->status : u"(none)"_s;
        if (statuses.isEmpty() ? state->job().has_value() : statuses.last() != s)
            statuses.append(s);
    });

    // The spaces around the question are trimmed before it is stored.
    const AskAllEntry& entry = askAndWait(m, u"  专业版会员每月多少钱？ "_s);
    EXPECT_FALSE(state->error()) << state->error()->toStdString();
    EXPECT_EQ(statuses, (QStringList{u"正在整理录音…"_s, u"正在理解问题…"_s, u"正在查找相关原话…"_s, u"正在回答…"_s, u"(none)"_s}));

    // Understanding: no system prompt, no thinking.
    ASSERT_EQ(p.exchanges().size(), 2u);
    EXPECT_TRUE(p.exchanges()[0].system.isEmpty());
    EXPECT_FALSE(p.exchanges()[0].thinking);
    // The order of the two series is left open, so either one passes.
    EXPECT_TRUE(p.exchanges()[0].user.contains(u"Their series (named groups of recordings): “AI Weekly”, “产品课”."_s)
                || p.exchanges()[0].user.contains(u"“产品课”, “AI Weekly”."_s));

    // Retrieval: the named series only, the fact's passage first, at most six a recording.
    EXPECT_EQ(entry.question, u"专业版会员每月多少钱？"_s);
    // The scope comes from the series in the understanding reply.
    EXPECT_EQ(entry.scope, u"产品课"_s);
    ASSERT_FALSE(entry.hits.empty());
    EXPECT_EQ(entry.hits[0].id, ids[2]);
    EXPECT_EQ(entry.hits[0].start, 120);  // the passage of 120–206 s holds the fact
    QHash<QString, int> per;
    for (const AskAllHit& h : entry.hits) {
        EXPECT_TRUE(h.id == ids[2] || h.id == ids[3] || h.id == ids[4]) << h.id.toStdString();
        EXPECT_LE(++per[h.id], 6);
    }
    EXPECT_TRUE(p.exchanges()[1].system.startsWith(u"你根据从用户的录音里找出的片段回答问题。"_s));
    // labelOf gives the label with its R, which mid(1) takes off again because the bracket already
    // has one. The time is the fact's start: 200 s is 00:03:20.
    EXPECT_TRUE(p.exchanges()[1].user.contains(u"[R"_s + labelOf(p.exchanges()[1].user, pricing).mid(1) + u" 00:03:20] "_s
                                               + seeds()[2].fact));
    // The prompt carries the question as the understanding reply rewrote it, with the series in
    // it, while the entry above keeps the user's own wording.
    EXPECT_TRUE(p.exchanges()[1].user.endsWith(u"问题：产品课里专业版会员每月多少钱？\n\n（用简体中文回答，每个说法后面写出处 [R1 00:12:34]。）"_s));

    // The answer: both citations on the quoted line, joined, opening the recording at 200 s.
    EXPECT_EQ(entry.answer, u"专业版每月九十九元 [产品定价课 · 03:20](kest-open:"_s + ids[2] + u"@200)，基础版二十九元 [产品定价课 · 03:20](kest-open:"_s
                                + ids[2] + u"@200)。"_s);
    // Two citations of one recording make one source.
    EXPECT_EQ(entry.sources.size(), 1u);
    EXPECT_EQ(entry.sources[0].id, ids[2]);
    const QRegularExpression link(u"\\]\\((kest-open:[^)]+)\\)"_s);
    // The link as written in the answer goes back through the parser, so that writing and reading
    // agree on recording and second.
    const auto target = SeriesText::parseCitationLink(link.match(entry.answer).captured(1));
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, (SeriesText::CitationTarget{ids[2], 200}));
    // The history goes to its file off the main thread, in the order asked.
    EXPECT_TRUE(waitFor([&] { return AskAllStore::load(AskAllStore::url(m.dataRoot())) == state->entries(); }));

    // Deep read: the plan's recordings, read part by part, and the entry rewritten.
    const AskAllJobs::DeepReadPlan plan = await(AskAllJobs::deepReadPlan(&m, entry));
    ASSERT_EQ(plan.paragraphs.size(), plan.sources.size());
    EXPECT_EQ(AskAllJobs::deepReadCount(m, entry), int(plan.sources.size()));
    // These transcripts are short enough for one part each, so the calls are one for each
    // recording and one for the final answer.
    EXPECT_EQ(plan.calls, int(plan.sources.size()) + 1);
    const size_t before = p.exchanges().size();
    QStringList deepStatuses;
    QObject::connect(state.get(), &AskAllState::changed, state.get(), [&] {
        const QString s = state->deepJob() ? state->deepJob()->status : u"(none)"_s;
        if (deepStatuses.isEmpty() ? state->deepJob().has_value() : deepStatuses.last() != s)
            deepStatuses.append(s);
    });
    // A copy, because the deep read rewrites the history entry that `entry` refers to, and the old
    // time and hits are compared afterwards.
    const AskAllEntry copy = entry;
    m.deepRead(copy);
    ASSERT_TRUE(waitFor([&] { return !state->deepJob(); }));
    EXPECT_FALSE(state->error());
    EXPECT_EQ(p.exchanges().size() - before, size_t(plan.calls));
    // The progress text counts the parts alone, so the final answer's call is taken off.
    const int pieces = plan.calls - 1;
    // Running at once, while the key and the transcripts are read; then part by part.
    EXPECT_EQ(deepStatuses.first(), u"正在读录音…"_s);
    EXPECT_EQ(deepStatuses.value(1), u"逐条细读（0/%1）…"_s.arg(pieces));
    EXPECT_TRUE(deepStatuses.contains(u"逐条细读（%1/%1）…"_s.arg(pieces)));
    EXPECT_EQ(deepStatuses.mid(deepStatuses.size() - 2), (QStringList{u"正在回答…"_s, u"(none)"_s}));
    const AskAllEntry& deep = state->entries().back();
    EXPECT_EQ(deep.deepRead, true);
    // The time asked is what identifies an entry; the deep read changes the answer and leaves the
    // time and the hits.
    EXPECT_EQ(deep.askedAt, copy.askedAt);
    EXPECT_EQ(deep.hits, copy.hits);
    // R1 in the reply stands for the first recording of the plan, not for the R number of the
    // first prompt.
    EXPECT_EQ(deep.answer, u"细读后：专业版每月九十九元 [%1 · 03:20](kest-open:%2@200)。"_s.arg(plan.sources[0].title, plan.sources[0].id));
    EXPECT_TRUE(waitFor([&] { return AskAllStore::load(AskAllStore::url(m.dataRoot())).back().deepRead == true; }));
}

TEST_F(AskAllJobsTest, TheIndexIsBuiltOnceAndRebuiltOnlyForAChangedRecording)
{
    seedLibrary();
    AppModel& m = makeWithVectors();
    const auto state = m.askAllState();
    std::vector<std::optional<AskAllState::Progress>> progress;
    QObject::connect(state.get(), &AskAllState::changed, state.get(), [&] {
        // Keeps each distinct value; an empty one means that no run is going on.
        if (progress.empty() || progress.back() != state->indexing())
            progress.push_back(state->indexing());
    });
    // Two callers at once share one run.
    auto first = m.prepareAskIndex();
    auto second = AskAllJobs::prepareAskIndex(&m);
    // The later caller is awaited first: it must finish with the shared run and not depend on the
    // first caller being awaited.
    await(std::move(second));
    await(std::move(first));
    // Cleared at the end of a run, so that the next call starts a new one instead of joining one
    // that is over.
    EXPECT_FALSE(state->indexTask);
    EXPECT_EQ(embedding.requests.size(), 30u);  // one per recording with passages, each embedded once
    EXPECT_EQ(state->cache.size(), 31);         // the empty one too, never the one being recorded
    EXPECT_FALSE(state->cache.contains(runningID));
    EXPECT_TRUE(state->cache.value(emptyID).passages.empty());
    // The steps from 0 to 30 are 31 values, and the empty one at the end makes 32.
    ASSERT_EQ(progress.size(), 32u);
    EXPECT_EQ(progress[0], (AskAllState::Progress{0, 30}));
    EXPECT_EQ(progress[30], (AskAllState::Progress{30, 30}));
    EXPECT_FALSE(progress[31]);
    const QString folder = m.store().folder(ids[5]);
    const auto stored = AskIndexFiles::read(folder);
    ASSERT_TRUE(stored);
    // The file names the model and dimension its vectors were made with, so it shows which model
    // they belong to.
    EXPECT_EQ(stored->vectorDim, EmbeddingPeer::dim);
    EXPECT_EQ(stored->vectorModel, ModelSpec::embedding().fileName);
    // Keyword counts made beside the index: held for now, or stored with the passages.
    const auto counted = [&](const QString& id) {
        const AskCached e = state->cache.value(id);
        const auto c = state->counts.value(id);
        // Counts held apart are valid just for the passages they were made from: the fingerprint
        // must be the same, and there must be one count for each passage.
        return e.passages.index() != nullptr || (c && c->fingerprint == e.fingerprint && c->counts.size() == e.passages.size());
    };
    for (const QString& id : ids)
        EXPECT_TRUE(counted(id)) << id.toStdString();

    // Unchanged: nothing is embedded again. A changed transcript: only that recording.
    await(AskAllJobs::prepareAskIndex(&m));
    EXPECT_EQ(embedding.requests.size(), 30u);
    std::vector<TranscriptSegment> changed = talk(seeds()[5]);
    changed.push_back({400, 405, u"补充一句：冷萃要泡十二个小时。"_s});
    library().saveTranscript(changed, ids[5]);
    await(AskAllJobs::prepareAskIndex(&m));
    ASSERT_EQ(embedding.requests.size(), 31u);
    EXPECT_TRUE(embedding.requests.back().join(u'\n').contains(u"冷萃"_s));
    // The embedded text opens with the recording's title, so the title takes part in the match by
    // meaning too.
    EXPECT_TRUE(embedding.requests.back().first().startsWith(seeds()[5].title + u'\n'));
    EXPECT_TRUE(counted(ids[5]));

    // A fresh model reads every index back from the files and embeds nothing: the
    // passages and counts from the ask index kept in the cache folder, once it is written.
    ASSERT_TRUE(waitFor([&] { return !state->storeWriting; }));
    ASSERT_TRUE(state->askStore);
    // The old model goes before the new one is made, so the second start sees the files alone.
    model.reset();
    AppModel& again = makeWithVectors();
    await(AskAllJobs::prepareAskIndex(&again));
    EXPECT_EQ(embedding.requests.size(), 31u);
    EXPECT_TRUE(again.askAllState()->cache.value(ids[5]).vectors);
    EXPECT_TRUE(again.askAllState()->cache.value(ids[5]).passages.index());
    // The counts came in with the stored passages, so none are held beside them.
    EXPECT_TRUE(again.askAllState()->counts.isEmpty());
    EXPECT_FALSE(again.askAllState()->storeWriting) << "everything was stored: nothing to write";
}

TEST_F(AskAllJobsTest, VectorsPauseAfterAFailureAndWhileRecording)
{
    for (int i = 0; i < 5; ++i) {
        const SessionMeta meta = addRecording(i + 1, u"第%1讲"_s.arg(i));
        library().saveTranscript(talk(seeds()[size_t(i)]), meta.id);
    }
    // The first request succeeds and the second fails, after which the run gives up: five
    // recordings are waiting, yet the server sees two requests in all.
    embedding.failAfter = 1;  // the second recording's request fails
    AppModel& m = makeWithVectors();
    const auto state = m.askAllState();
    await(AskAllJobs::prepareAskIndex(&m));
    int withVectors = 0;
    for (const auto& c : state->cache)
        withVectors += c.vectors ? 1 : 0;
    // What was computed before the failure is kept.
    EXPECT_EQ(withVectors, 1);
    ASSERT_TRUE(state->vectorFailedAt);
    EXPECT_FALSE(state->indexing());
    const auto log = [] { return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s)); };
    ASSERT_TRUE(waitFor([&] { return log().contains(u"ask all: vectors for "_s); })) << log().toStdString();
    // One line at the start and one for the failure: the other recordings are not tried and logged
    // one by one.
    EXPECT_EQ(log().count(u"ask all: computing vectors for 5 recordings"_s), 1);
    EXPECT_EQ(log().count(u"ask all: vectors for "_s), 1);

    // Within 600 s nothing is asked of the server; questions then rank by keywords alone.
    embedding.failAfter = -1;
    await(AskAllJobs::prepareAskIndex(&m));
    EXPECT_EQ(embedding.requests.size(), 2u);
    // The pause ends at exactly 600 s: 599 is too early, 600 is enough. Past it the model must
    // still be ready, and of the phases tried just `recording` holds vectors back.
    const std::vector<std::tuple<double, bool, Recorder::Phase, bool>> cases = {
        // seconds since the failure, model ready, recorder phase, vectors usable
        {599, true, Recorder::Phase::idle, false},
        {600, true, Recorder::Phase::idle, true},
        {900, false, Recorder::Phase::idle, false},
        {900, true, Recorder::Phase::recording, false},
        {900, true, Recorder::Phase::finishing, true},
        {900, true, Recorder::Phase::preparing, true},
    };
    for (const auto& [since, ready, phase, usable] : cases) {
        // The failure is moved into the past instead of waiting; 599 s becomes 599000 ms. That row
        // leaves one second for the check before the pause would be over.
        state->vectorFailedAt = QDateTime::currentDateTimeUtc().addMSecs(-qint64(since * 1000));
        // The init-capture copies the value, since the hook stays in the state after the loop
        // variable is gone.
        state->searchModelReady = [ready = ready] { return ready; };
        recorder->setPhase(phase);
        EXPECT_EQ(AskAllJobs::canUseSearchVectors(m), usable) << since << ' ' << int(phase);
    }
    recorder->setPhase(Recorder::Phase::idle);
    state->searchModelReady = [] { return true; };
    // All three conditions hold again here: idle, model ready, and one second past the pause.
    state->vectorFailedAt = QDateTime::currentDateTimeUtc().addSecs(-601);
    await(AskAllJobs::prepareAskIndex(&m));
    withVectors = 0;
    for (const auto& c : state->cache)
        withVectors += c.vectors ? 1 : 0;
    // One recording still had its vectors, so this run adds the four that were missing.
    EXPECT_EQ(withVectors, 5);
}

TEST_F(AskAllJobsTest, RetrievalFindsTheAnsweringRecordingAmongTheFirstThree)
{
    seedLibrary();
    // Asks the twenty questions one after the other and counts those whose recording is among the
    // first three. No language model is connected, so the figure measures the search alone.
    // `misses` may be null.
    const auto score = [&](AppModel& m, QStringList* misses) {
        int found = 0;
        for (const auto& [question, answer] : questions()) {
            const AskAllEntry& e = askAndWait(m, question);
            const QStringList top = rankedRecordings(e).mid(0, 3);
            if (top.contains(ids[size_t(answer)]))
                ++found;
            else if (misses)
                misses->append(question);
        }
        return found;
    };
    QStringList misses;
    const int keywordsOnly = score(make(), &misses);
    // Keywords alone may miss two of the twenty; the message names the questions that were missed.
    EXPECT_GE(keywordsOnly, 18) << misses.join(u" | "_s).toStdString();
    // The second round gets a model of its own, so neither its history nor its hooks come from the
    // keyword round.
    model.reset();
    AppModel& m = makeWithVectors();
    const int withVectors = score(m, nullptr);
    // The question asked in Chinese of an English talk shares no word with it: only
    // the vectors find it.
    EXPECT_TRUE(misses.contains(questions()[13].first));
    // Asked once more so that its request is the last one the server got, which the next check
    // reads.
    EXPECT_TRUE(rankedRecordings(askAndWait(m, questions()[13].first)).mid(0, 3).contains(ids[13]));
    // A question is embedded behind an instruction, unlike a passage, which opens with its title.
    EXPECT_TRUE(embedding.requests.back().value(0).startsWith(u"Instruct: Given a question, retrieve transcript "
                                                              u"passages from talks that answer it\nQuery: 番茄"_s));
    std::cout << "retrieval: answering recording among the first 3 for " << keywordsOnly
              << "/20 questions with keywords, " << withVectors << "/20 with vectors\n";
    // The properties go into the test report, where the two figures can be compared between runs.
    RecordProperty("keywords", keywordsOnly);
    RecordProperty("vectors", withVectors);
    // Vectors may add finds but must not cost one overall.
    EXPECT_GE(withVectors, keywordsOnly);
}

TEST_F(AskAllJobsTest, WithoutAModelTheFoundPassagesAreStored)
{
    seedLibrary();
    AppModel& m = make();
    const auto state = m.askAllState();
    QStringList statuses;
    QObject::connect(state.get(), &AskAllState::changed, state.get(), [&] {
        const QString s = state->job() ? state->job()->status : u"(none)"_s;
        if (statuses.isEmpty() ? state->job().has_value() : statuses.last() != s)
            statuses.append(s);
    });
    // A question of nothing but white space starts no job.
    m.askAll(u" \n "_s);
    EXPECT_FALSE(state->job());
    m.askAll(u"种子轮估值多少？"_s);
    m.askAll(u"第二个问题"_s);  // dropped while the first runs
    ASSERT_TRUE(waitFor([&] { return !state->job(); }));
    ASSERT_EQ(state->entries().size(), 1u);
    const AskAllEntry& e = state->entries()[0];
    // Without a model the steps of understanding and answering drop out.
    EXPECT_EQ(statuses, (QStringList{u"正在整理录音…"_s, u"正在查找相关原话…"_s, u"(none)"_s}));
    EXPECT_TRUE(e.answer.isEmpty());
    EXPECT_EQ(e.hits[0].id, ids[19]);
    // Fewer passages are kept here than with a model connected, where the prompt test below finds
    // 60.
    EXPECT_LE(e.hits.size(), 24u);
    EXPECT_EQ(e.scope, u"全部录音"_s);
    // The sources are there although no answer cites them: they come from the passages found.
    EXPECT_FALSE(e.sources.empty());
    EXPECT_FALSE(state->error());

    // The three failures, each with its text.
    AskAllJobs::askAll(m, u"qwertyuiop"_s);
    ASSERT_TRUE(waitFor([&] { return !state->job(); }));
    EXPECT_EQ(state->error(), u"录音里没有找到和这个问题有关的内容。换个说法试试。"_s);
    // The scope names a series without recordings, which has to fail with a text of its own, apart
    // from the one for words not found.
    state->setScope(AskScope{std::nullopt, std::nullopt, u"没有的系列"_s});
    AskAllJobs::askAll(m, u"估值"_s);
    ASSERT_TRUE(waitFor([&] { return !state->job(); }));
    EXPECT_EQ(state->error(), u"这个范围里没有录音。换一个范围再问。"_s);
    // The owner's second field is empty for a new question; a failed deep read puts the entry's
    // time there.
    EXPECT_EQ(state->errorOwner(), (AskAllState::ErrorOwner{u"估值"_s, std::nullopt})) << "the failed question";
    EXPECT_EQ(state->entries().size(), 1u);

    // The running question leaves the history's revision; each change of the history moves it.
    const quint64 revision = state->entriesRevision();
    state->setJob(AskAllState::Job{u"q"_s, u"s"_s, {}, {}, {}});
    state->updateJob([](AskAllState::Job& j) { j.text = u"一段"_s; });
    state->setJob(std::nullopt);
    // The job's text changes while an answer comes in, so a revision that moved with it would have
    // history views rebuild for each piece.
    EXPECT_EQ(state->entriesRevision(), revision);

    // History operations: delete by askedAt (both twins), then clear.
    std::vector<AskAllEntry> entries = state->entries();
    entries.push_back(entries[0]);
    // The twin differs in its question and shares the time, so just a deletion by time removes
    // both.
    entries[1].question = u"同一时刻"_s;
    state->setEntries(entries);
    EXPECT_GT(state->entriesRevision(), revision);
    const quint64 twins = state->entriesRevision();
    m.deleteAskAllEntry(entries[0]);
    EXPECT_GT(state->entriesRevision(), twins);
    EXPECT_TRUE(state->entries().empty());
    // An emptied history is written as an empty array; the file is not left with its old entries.
    EXPECT_TRUE(waitFor([&] { return readFile(AskAllStore::url(m.dataRoot())) == "[]"; }));
    state->setError(u"旧错误"_s, AskAllState::ErrorOwner{u"旧问题"_s, std::nullopt});
    m.clearAskAll();
    // Clearing the history takes the error shown with it and the question that error belongs to.
    EXPECT_FALSE(state->error());
    EXPECT_FALSE(state->errorOwner());
}

TEST_F(AskAllJobsTest, AnIndexRunThatFailsHoldsUpNoLaterQuestion)
{
    seedLibrary();
    AppModel& m = make();
    const auto state = m.askAllState();
    bool broken = true;
    // The hook throws in the middle of preparing the index. It reads `broken` by reference, so the
    // test can mend it later without replacing the hook.
    state->searchModelReady = [&]() -> bool {
        if (broken)
            throw std::runtime_error("the model list could not be read");
        return false;
    };
    EXPECT_NO_THROW(await(AskAllJobs::prepareAskIndex(&m)));
    // A failed run clears its task as well; left behind, it would be joined by each later
    // question.
    EXPECT_FALSE(state->indexTask);
    // A question runs its own preparation, which fails again, and still ends.
    AskAllJobs::askAll(m, u"种子轮估值多少？"_s);
    ASSERT_TRUE(waitFor([&] { return !state->job(); }));
    broken = false;
    // Mended, the hook says that no search model is ready, so the right recording is found by
    // keywords.
    EXPECT_EQ(askAndWait(m, u"种子轮估值多少？"_s).hits[0].id, ids[19]);
}

TEST_F(AskAllJobsTest, TheBuiltInModelFailsAtOnceWhileRecording)
{
    seedLibrary();
    ModelSpec spec = ModelSpec::chat();
    // A folder of its own and an expected size of 16 bytes, so that the small file written next
    // agrees with the spec.
    spec.folderPath += u"-test"_s;
    spec.fileBytes = 16;
    writeFile(spec.modelFile(), QByteArray(16, 'g'));
    LocalAIServer server(spec);
    LocalAIModel local(spec, *providers, server);
    services.chatModel = &local;
    providers->addLocalAI(true);
    AppModel& m = make();
    recorder->setPhase(Recorder::Phase::recording);
    AskAllJobs::askAll(m, u"种子轮估值多少？"_s);
    // The limit is longer than usual, but the expected error is the held-back text, not one about
    // a server that failed to start.
    ASSERT_TRUE(waitFor([&] { return !m.askAllState()->job(); }, 30'000));
    EXPECT_EQ(m.askAllState()->error(), AskJobs::heldBackText());
    EXPECT_EQ(m.askAllState()->errorOwner(), (AskAllState::ErrorOwner{u"种子轮估值多少？"_s, std::nullopt}));
    // Passages would have been found for this question, yet they are not stored when the answer
    // was held back.
    EXPECT_TRUE(m.askAllState()->entries().empty());
    // TearDown would be too late, as `local` and `server` are gone at the end of the test body.
    model.reset();  // the model goes before the local model it was made with
}

TEST_F(AskAllJobsTest, AnEmptyLibraryHasNothingToSearch)
{
    // A recording without a transcript leaves nothing to search, which has a message apart from an
    // empty scope or words not found.
    addRecording(2, u"还没转写"_s);
    AppModel& m = make();
    AskAllJobs::askAll(m, u"任何问题"_s);
    ASSERT_TRUE(waitFor([&] { return !m.askAllState()->job(); }));
    EXPECT_EQ(m.askAllState()->error(), u"还没有带转写稿的录音。"_s);
}

TEST_F(AskAllJobsTest, AFailedOrEmptyAnswerStoresNothing)
{
    seedLibrary();
    int status = 500;
    // The script reads `status` by reference, so the same peer first fails and later sends an
    // answer of white space.
    connect([&](const ModelExchange& e) {
        if (isUnderstanding(e))
            return ModelAnswer{u"service down"_s, {}, false, 503, -1};
        return status == 200 ? ModelAnswer::of(u"  \n "_s) : ModelAnswer{u"boom"_s, {}, false, status, -1};
    });
    AppModel& m = make();
    AskAllJobs::askAll(m, u"种子轮估值多少？"_s);
    ASSERT_TRUE(waitFor([&] { return !m.askAllState()->job(); }));
    // The text of a service error is left open; that nothing was stored is what counts.
    ASSERT_TRUE(m.askAllState()->error());
    EXPECT_TRUE(m.askAllState()->entries().empty());
    status = 200;
    AskAllJobs::askAll(m, u"种子轮估值多少？"_s);
    ASSERT_TRUE(waitFor([&] { return !m.askAllState()->job(); }));
    EXPECT_EQ(m.askAllState()->error(), u"接口没有返回内容。"_s);
    EXPECT_TRUE(m.askAllState()->entries().empty());
}

TEST_F(AskAllJobsTest, TheOverviewKeepsTheWholeQuestionWhenItsSummaryIsCut)
{
    seedLibrary();
    // Each summary is 9000 characters long against a context of 2000 tokens, so not even one fits
    // whole.
    for (const QString& id : ids)
        library().saveSummary(QString(9000, u'总'), id);
    const QString question = u"请概括所有录音的主要主题，并比较它们讲法上的不同之处，最好能分条说明。"_s;
    ModelPeer& p = connect(
        [&](const ModelExchange& e) {
            if (isUnderstanding(e))
                return ModelAnswer::of(u"{\"kind\":\"overview\",\"zh\":[\"笔记\"]}"_s);
            return ModelAnswer::of(u"整体而言讲的是方法 [R1]。"_s);
        },
        2000);
    AppModel& m = make();
    const AskAllEntry& e = askAndWait(m, question + u"笔记"_s);
    ASSERT_FALSE(m.askAllState()->error()) << m.askAllState()->error()->toStdString();
    ASSERT_EQ(p.exchanges().size(), 2u);
    const QString& prompt = p.exchanges()[1].user;
    EXPECT_TRUE(prompt.startsWith(u"下面是用户几条录音的总结"_s));
    // The question and the citation rule stand at the end and must survive the cut, which falls on
    // the summary before them.
    EXPECT_TRUE(prompt.endsWith(u"问题："_s + question + u"笔记\n\n（用简体中文回答，每个说法后面写出处 [R1]。）"_s))
        << prompt.right(200).toStdString();
    EXPECT_EQ(prompt.count(u"R2："_s), 0);  // one recording left
    ASSERT_EQ(e.sources.size(), 1u);
    // An overview cites a recording without a time, so the link opens it at 0 s.
    EXPECT_TRUE(e.answer.endsWith(u"(kest-open:"_s + e.sources[0].id + u"@0)。"_s));
}

TEST_F(AskAllJobsTest, TheBatchCheckAnswersEachQuestionInTurn)
{
    seedLibrary();
    const QString root = AppPaths::root();
    // An earlier answer to the question that will fail must not be taken for its own.
    const AskAllEntry earlier{u"qwertyuiop"_s, u"旧答案"_s, QDateTime::currentDateTimeUtc(), {}, {}, u"全部录音"_s, std::nullopt};
    // Saved before make(), so the model starts with the earlier answer in its history.
    AskAllStore::save({earlier}, AskAllStore::url(root));
    const QString questionsFile = root + u"/questions.json"_s;
    writeFile(questionsFile, R"(["qwertyuiop", "种子轮估值多少？", " 午睡多久最合适？ "])");
    AppModel& m = make();
    AskAllJobs::runAskAllCheck(m, questionsFile);
    const QString out = questionsFile + u".out.json"_s;
    // One record for the index and one for each of the three questions make four. A file that is
    // missing or half written parses to an empty array, so polling it just waits on.
    ASSERT_TRUE(waitFor([&] { return QJsonDocument::fromJson(readFile(out)).array().size() == 4; }, 20'000));
    ASSERT_TRUE(waitFor([&] {
        return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s)).contains(u"ask all check: done"_s);
    }));
    const QJsonArray results = QJsonDocument::fromJson(readFile(out)).array();
    EXPECT_TRUE(results[0].toObject().contains(u"indexSec"_s));
    const QJsonObject failed = results[1].toObject();
    EXPECT_EQ(failed.value(u"error"_s).toString(), u"录音里没有找到和这个问题有关的内容。换个说法试试。"_s);
    // The failed question has an older entry with the same text; its answer must not turn up here.
    EXPECT_FALSE(failed.contains(u"answer"_s));
    EXPECT_GE(failed.value(u"seconds"_s).toDouble(), 0.0);
    const QJsonObject first = results[2].toObject();
    EXPECT_EQ(first.value(u"question"_s).toString(), u"种子轮估值多少？"_s);
    EXPECT_EQ(first.value(u"answer"_s).toString(), u""_s);
    EXPECT_EQ(first.value(u"scope"_s).toString(), u"全部录音"_s);
    EXPECT_FALSE(first.contains(u"error"_s));
    const QJsonArray hits = first.value(u"hits"_s).toArray();
    EXPECT_LE(hits.size(), 8);
    // A hit is written as id, time and text. The passage starts at 120 s, hence 00:02:00 and the
    // story line that is said there, although the fact comes at 200 s.
    EXPECT_TRUE(hits[0].toString().startsWith(ids[19] + u" 00:02:00 我先讲一个小故事"_s));
    EXPECT_FALSE(results[3].toObject().contains(u"answer"_s));  // stored trimmed: not this text

    // Files outside the library, and files of another shape, run nothing.
    const TempHome elsewhere;
    const QString outside = elsewhere.path(u"q.json"_s);
    writeFile(outside, R"(["种子轮估值多少？"])");
    const QString objectFile = root + u"/object.json"_s;
    writeFile(objectFile, R"({"q":"种子轮估值多少？"})");
    // Two ways to be turned away: a proper list outside the data folder, and a JSON object inside
    // it where an array is needed.
    for (const QString& file : {outside, objectFile}) {
        AskAllJobs::runAskAllCheck(m, file);
        // Lets queued work run first, so that a job started late would be seen.
        settle();
        EXPECT_FALSE(m.askAllState()->job());
        EXPECT_FALSE(QFile::exists(file + u".out.json"_s));
    }
}

TEST_F(AskAllJobsTest, AFreshStartShowsTheSavedHistory)
{
    // The time ends in half a second, so the comparison below fails if the file drops the
    // fraction.
    const AskAllEntry saved{u"q"_s, u"a"_s, QDateTime::fromMSecsSinceEpoch(1741000000500, QTimeZone::utc()), {}, {},
                            u"全部录音"_s, true};
    AskAllStore::save({saved}, AskAllStore::url(AppPaths::root()));
    AppModel& m = make();
    const auto state = m.askAllState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->entries(), std::vector<AskAllEntry>{saved});
    EXPECT_FALSE(state->job());
    EXPECT_FALSE(state->indexing());
    EXPECT_TRUE(state->scope().isAll());
    // Loading the history starts no index run; the cache stays empty until something asks for it.
    EXPECT_TRUE(state->cache.isEmpty());
}

TEST_F(AskAllJobsTest, PromptsAreCutToTheContextWindow)
{
    seedLibrary();
    SessionMeta monologue = addRecording(30, u"独白"_s);
    // A single segment of about 5000 characters cannot be split between lines, so it makes a
    // passage longer than the whole budget.
    library().saveTranscript({{0, 50, u"独一无二的关键词"_s + QString(5000, u'话') + u"结尾"_s}}, monologue.id);
    ModelPeer& p = connect([](const ModelExchange& e) {
        // An empty object tells nothing about the question, so it is searched and asked in the
        // user's own words.
        return isUnderstanding(e) ? ModelAnswer::of(u"{}"_s) : ModelAnswer::of(u"Answer [R1 00:00:00]."_s);
    }, 2000);
    AppModel& m = make();
    // The system prompt shares the context, so its tokens come off what is left for the user's
    // prompt.
    const qint64 budget = SummaryPlan::budget(2000) - SummaryPlan::estimateTokens(AskAll::answerSystemPrompt(WriteLanguage::zh));

    // Many passages found: the lowest ranked leave the prompt, the hits keep them all.
    const AskAllEntry& many = askAndWait(m, u"大家好，我们继续往下讲，谢谢大家"_s);
    ASSERT_FALSE(m.askAllState()->error());
    const QString& prompt = p.exchanges().back().user;
    EXPECT_LE(SummaryPlan::estimateTokens(prompt), budget);
    qsizetype lines = 0;  // every line of every found passage
    for (const AskAllHit& h : many.hits)
        for (const AskPassage& passage : m.askAllState()->cache.value(h.id).passages)
            lines += passage.start == h.start ? qsizetype(passage.lines.size()) : 0;
    EXPECT_EQ(many.hits.size(), 60u);
    // Each quoted line in the prompt opens with its label, so fewer labels than lines means that
    // passages were left out.
    EXPECT_LT(prompt.count(u"\n[R"_s), lines);
    EXPECT_TRUE(prompt.endsWith(u"问题：大家好，我们继续往下讲，谢谢大家\n\n（用简体中文回答，每个说法后面写出处 [R1 00:12:34]。）"_s));

    // One passage longer than the budget: its head, a mark, and the prompt's last 600 characters.
    askAndWait(m, u"独一无二的关键词"_s);
    const QString& cut = p.exchanges().back().user;
    // The head takes the budget less 600 characters, the mark is three and the tail 600, so the
    // prompt ends up three characters over the budget.
    EXPECT_EQ(cut.size(), budget - 600 + 3 + 600);
    EXPECT_EQ(cut.mid(budget - 600, 3), u"\n…\n"_s);
    EXPECT_TRUE(cut.endsWith(u"问题：独一无二的关键词\n\n（用简体中文回答，每个说法后面写出处 [R1 00:12:34]。）"_s));
}

TEST_F(AskAllJobsTest, AnEnglishQuestionIsAnsweredInEnglish)
{
    seedLibrary();
    ModelPeer& p = connect([](const ModelExchange& e) {
        // The understanding reply is not JSON, and the question goes on without it.
        return isUnderstanding(e) ? ModelAnswer::of(u"not json"_s) : ModelAnswer::of(u"Friday the twelfth."_s);
    });
    AppModel& m = make();  // the Chinese interface
    const AskAllEntry& e = askAndWait(m, u"When is the evaluation report due?"_s);
    ASSERT_EQ(p.exchanges().size(), 2u);
    // The answer's language follows the question, not the interface.
    EXPECT_EQ(p.exchanges()[1].system, AskAll::answerSystemPrompt(WriteLanguage::en));
    EXPECT_TRUE(p.exchanges()[1].user.startsWith(u"Excerpts from the recordings:\nR"_s));
    EXPECT_TRUE(p.exchanges()[1].user.endsWith(u"(Answer in English, and cite each point as [R1 00:12:34].)"_s));
    EXPECT_TRUE(e.sources.empty());  // an answer that cites nothing
    EXPECT_EQ(e.answer, u"Friday the twelfth."_s);
}

// A keyring that answers only once it is let go (a keyring starting, or asking for its
// password); at the latest after 30 s.
class HeldKeyring : public SecretStore {
public:
    void letGo()
    {
        // Called on the test's thread while another one waits in isAvailable, so the flag changes
        // under the lock before the waiter is woken.
        std::lock_guard lock(mutex_);
        held_ = false;
        released_.notify_all();
    }
    bool isAvailable() override
    {
        std::unique_lock lock(mutex_);
        // Checking the flag inside the wait covers a release that came before the wait and a
        // wake-up without a cause. The time limit lets the test end even if letGo is never
        // reached.
        released_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; });
        return true;
    }
    std::optional<QString> read(const QString&) override { return std::nullopt; }
    void write(const QString&, const QString&) override {}
    void remove(const QString&) override {}

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = true;
};

// The deep read needs the key, which the keyring may be slow to give: it is read off
// the main thread, which goes on meanwhile, the deep read shown as reading.
TEST_F(AskAllJobsTest, TheDeepReadWaitsForTheKeyringOffTheMainThread)
{
    seedLibrary();
    // The key file owns the keyring; this plain pointer is kept to release it and is good while
    // `keys` lives.
    auto* ring = new HeldKeyring;
    keys = std::make_unique<KeyFile>(home.path(u"held-keys.json"_s), std::unique_ptr<SecretStore>(ring));
    providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
    // SetUp pointed the services at the objects just replaced, so both pointers are set again
    // before make().
    services.providers = providers.get();
    services.keys = keys.get();
    connect([&](const ModelExchange&) { return ModelAnswer::of(u"新答案 [R1 00:03:20]。"_s); });
    AppModel& m = make();
    const auto state = m.askAllState();
    // One hit gives the deep read one recording to read.
    const AskAllEntry entry{u"专业版多少钱？"_s, u"旧答案"_s, QDateTime::currentDateTimeUtc(),
                            {}, {{ids[2], 200, u"原话"_s}}, u"全部录音"_s, std::nullopt};
    state->setEntries({entry});

    m.deepRead(entry);
    ASSERT_TRUE(state->deepJob());
    EXPECT_EQ(state->deepJob()->status, u"正在读录音…"_s);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // The timer fires only when the main event loop turns, so five ticks while the keyring is
    // still held show that the main thread is free.
    tick.start(10);
    EXPECT_TRUE(waitFor([&] { return ticks >= 5; })) << "the main thread waits for the keyring";
    // The status has not moved on, as the key is still missing.
    EXPECT_EQ(state->deepJob()->status, u"正在读录音…"_s);
    m.deepRead(entry);  // one at a time, also while it reads
    ring->letGo();
    ASSERT_TRUE(waitFor([&] { return !state->deepJob(); }));
    EXPECT_FALSE(state->error()) << state->error().value_or(QString()).toStdString();
    EXPECT_EQ(state->entries()[0].deepRead, true);
}

TEST_F(AskAllJobsTest, TheDeepReadReadsTheMostNamedRecordingsInBatches)
{
    seedLibrary();
    // Atomic, since up to three of these calls are under way at a time.
    std::atomic<int> extractions = 0;
    bool failFourth = false;
    ModelPeer& p = connect([&](const ModelExchange& e) {
        if (e.user.startsWith(u"下面是一段长录音转写稿的第 "_s) || e.user.startsWith(u"Below is part "_s)) {
            // The count comes first in the condition, so it goes up in the good round too; in the
            // bad one the fourth of nine parts fails.
            if (++extractions == 4 && failFourth)
                return ModelAnswer{u"overloaded"_s, {}, false, 500, -1};
            return ModelAnswer::of(u"相关 [R1 00:03:20]"_s);
        }
        return ModelAnswer::of(u"新答案 [R2 00:03:20]。"_s);
    });
    AppModel& m = make();
    const auto state = m.askAllState();
    // Hits naming twelve recordings and a deleted one: ten on the button; the deleted one
    // is among the ten most named (ties by id), so nine are read.
    AskAllEntry entry{u"它们都讲了什么？"_s, u"旧答案"_s, QDateTime::currentDateTimeUtc(), {}, {}, u"全部录音"_s, std::nullopt};
    // The first five recordings get three hits each and the other seven one. The five lead; the
    // deleted one and four more named once fill the ten.
    for (int r = 0; r < 12; ++r)
        for (int n = 0; n <= (r < 5 ? 2 : 0); ++n)
            entry.hits.push_back({ids[size_t(r)], 200, u"原话"_s});
    entry.hits.push_back({u"2020-01-01_000000"_s, 0, u"已删除"_s});
    state->setEntries({entry});
    // The button counts from the hits alone, without looking whether the recordings still exist;
    // the plan does look.
    EXPECT_EQ(AskAllJobs::deepReadCount(m, entry), 10);
    const AskAllJobs::DeepReadPlan plan = await(AskAllJobs::deepReadPlan(&m, entry));
    ASSERT_EQ(plan.sources.size(), 9u);
    EXPECT_EQ(plan.sources[0].id, ids[0]);  // oldest first
    // Nine recordings of one part each and the final answer.
    EXPECT_EQ(plan.calls, 10);

    // While a question runs nothing starts.
    state->setJob(AskAllState::Job{u"q"_s, u"s"_s, {}, {}, {}});
    m.deepRead(entry);
    EXPECT_FALSE(state->deepJob());
    state->setJob(std::nullopt);

    // A failed extraction: the text, the entry as it was.
    failFourth = true;
    m.deepRead(entry);
    ASSERT_TRUE(state->deepJob());
    ASSERT_TRUE(waitFor([&] { return !state->deepJob(); }));
    ASSERT_TRUE(state->error());
    EXPECT_EQ(state->errorOwner(), (AskAllState::ErrorOwner{entry.question, entry.askedAt})) << "the entry read";
    // The old answer stays until a new one is complete, though some parts had been read by then.
    EXPECT_EQ(state->entries(), std::vector<AskAllEntry>{entry});
    EXPECT_LE(p.maxInFlight(), 3);

    failFourth = false;
    extractions = 0;
    const size_t before = p.exchanges().size();
    m.deepRead(entry);
    ASSERT_TRUE(waitFor([&] { return !state->deepJob(); }));
    EXPECT_FALSE(state->error());
    // The second run reads all nine parts again; nothing is reused from the failed one.
    EXPECT_EQ(p.exchanges().size() - before, 10u);
    EXPECT_EQ(p.maxInFlight(), 3);  // three calls side by side, never more
    const AskAllEntry& deep = state->entries()[0];
    EXPECT_EQ(deep.deepRead, true);
    // Labels count from 1, so R2 is the plan's second recording.
    EXPECT_EQ(deep.answer, u"新答案 [%1 · 03:20](kest-open:%2@200)。"_s.arg(plan.sources[1].title, plan.sources[1].id));
    // Of the nine recordings read, just the one cited is listed as a source.
    EXPECT_EQ(deep.sources, std::vector<AskSource>{plan.sources[1]});
    EXPECT_EQ(deep.hits, entry.hits);
}

TEST_F(AskAllJobsTest, TheWordsSearchedAreTheOnesTheUserReads)
{
    const SessionMeta meta = addRecording(3, u"模型评测"_s);
    library().saveTranscript({{0, 5, u"克劳德写代码很稳。"_s}, {40, 45, u"别的内容。"_s}}, meta.id);
    AppModel& m = make();
    const AskAllEntry& before = askAndWait(m, u"克劳德"_s);
    EXPECT_TRUE(before.hits.at(0).text.startsWith(u"克劳德"_s));
    // A replacement rule changes the readable transcript: the index follows it.
    m.assignReplacementRules({{{u"克劳德"_s}, u"Claude"_s}});
    const AskAllEntry& after = askAndWait(m, u"Claude 写代码"_s);
    ASSERT_FALSE(m.askAllState()->error());
    // Both segments make one passage, joined by a space, and its text is the replaced one.
    EXPECT_EQ(after.hits.at(0).text, u"Claude写代码很稳。 别的内容。"_s);
    AskAllJobs::askAll(m, u"克劳德"_s);
    ASSERT_TRUE(waitFor([&] { return !m.askAllState()->job(); }));
    // The old word is gone from the index, not just from the display: the recording itself still
    // has it, and the search no longer finds it.
    EXPECT_EQ(m.askAllState()->error(), u"录音里没有找到和这个问题有关的内容。换个说法试试。"_s);
}
