/*
 * Builds what a test of the ask page runs against and hands it out in stages. SetUp makes the key
 * file, the provider store and a search model whose download address is the fixture's own file
 * service. A test then seeds recordings, connects a chat service if it wants answers, makes the
 * model and last a pane over it. Chat requests reach ChatPeer, which turns the script's text into
 * a slow event stream; downloads reach ModelFile, whose content a test may change between
 * requests. Questions the page asks collect in asked until answer() calls them back with a button
 * index.
 */
#pragma once

// The ask page over a central model in a temporary library of generated
// recordings, a language-model service and the search model's download on
// 127.0.0.1, and the stand-in embedding server.

#include "ShellFixture.h"

#include "ai/KeyFile.h"
#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ModelSpec.h"
#include "ai/ProviderStore.h"
#include "ask/AskAllState.h"
#include "support/EmbeddingPeer.h"
#include "support/HttpPeer.h"
#include "ui/ask/AskAllPane.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <vector>

namespace askfixture {

using namespace Qt::StringLiterals;

// One kind of talk the library holds: its fact is said at 200 s.
struct Topic {
    QString title;
    // Whether it contains a Chinese full stop decides the language of the talk around it, so a
    // Chinese fact must keep at least one.
    QString fact;
    // Empty for a recording that belongs to no series.
    std::optional<QString> series;
};

inline const std::vector<Topic>& topics()
{
    // The positions matter to the tests' counts: 产品课 is at 0, 2 and 4, AI Weekly at 5 and 8.
    // Adding, moving or regrouping a topic changes how many recordings a series chip covers.
    static const std::vector<Topic> list = {
        {u"产品定价课"_s, u"会员定价分三档，专业版每月九十九元，基础版每月二十九元。"_s, u"产品课"_s},
        {u"<b>x</b> 周会"_s, u"下周三之前要把招聘需求提交给人事部门。"_s, std::nullopt},
        {u"用户访谈"_s, u"访谈时不要问会不会买，要问上次怎么解决的 <img src=x onerror=alert(1)>。"_s, u"产品课"_s},
        {u"睡眠与效率"_s, u"每天午睡二十分钟，下午的专注力能提高三成。"_s, std::nullopt},
        {u"增长实验"_s, u"注册步骤从五步减到两步，转化率从百分之八升到十三。"_s, u"产品课"_s},
        {u"Weekly sync"_s, u"The evaluation report is due on Friday the twelfth."_s, u"AI Weekly"_s},
        {u"跑步训练"_s, u"马拉松备赛最后三周要减量，跑量降到平时的一半。"_s, std::nullopt},
        {u"咖啡烘焙"_s, u"浅烘酸味明显，深烘苦味更重，中烘最平衡。"_s, std::nullopt},
        {u"Vector search talk"_s, u"We chose cosine similarity because our embeddings are not normalized."_s, u"AI Weekly"_s},
        {u"家庭理财"_s, u"应急资金至少留够六个月的生活费。"_s, std::nullopt},
    };
    return list;
}

inline std::vector<TranscriptSegment> talk(const QString& title, const QString& fact, bool english)
{
    // Six filler lines, of which the first names the title. The loop below relies on there being
    // six: the fact goes in before the one at index 5.
    const QStringList chatter =
        english ? QStringList{u"Welcome to today's session on "_s + title + u'.', u"Let's look at the bigger picture."_s,
                              u"Questions are welcome at any time."_s, u"Here is a story from last year."_s,
                              u"Okay, let's move on."_s, u"Thanks for listening."_s}
                : QStringList{u"大家好，今天聊"_s + title + u"。"_s, u"这个话题挺有意思，我们一步一步来。"_s,
                              u"有问题可以随时打断我。"_s, u"先讲一个去年的小故事。"_s, u"好，我们继续。"_s,
                              u"谢谢大家，下次再见。"_s};
    std::vector<TranscriptSegment> out;
    double t = 0;
    for (int i = 0; i < chatter.size(); ++i) {
        // The fact comes before the last filler line, so the segments stay in time order: 0, 40,
        // 80, 120, 160, 200 and 240 s. A citation of the fact therefore reads 00:03:20.
        if (i == 5)
            out.push_back({200, 206, fact});
        out.push_back({t, t + 6, chatter[i]});
        // After the fifth line, at 160 s, the time jumps to 240 instead of 200, which leaves that
        // place free for the fact.
        t = i == 4 ? 240 : t + 40;
    }
    return out;
}

// A language-model service that streams its answers a few characters at a time,
// in chunked transfer encoding. Each request gets the reply the script gives for
// its user prompt.
class ChatPeer {
public:
    using Script = std::function<QString(const QString& user)>;

    explicit ChatPeer(Script script, int chunkDelayMs = 30) : script_(std::move(script)), delay_(chunkDelayMs)
    {
        // The handler captures this and reads script_ and delay_ for each request, so the object
        // must stay where it is while the peer lives.
        peer_ = std::make_unique<HttpPeer>([this](const HttpRequest& r) { return answer(r); });
    }

    // Needs a live peer_, so neither this nor profile() may be called after kill().
    QString base() const { return peer_->base(); }
    ProviderProfile profile() const
    {
        ProviderProfile p;
        // A new id on each call: whoever stores the profile and selects it must use one and the
        // same copy, as connectChat() does.
        p.id = QUuid::createUuid();
        p.name = u"测试模型"_s;
        p.kind = ProviderProfile::Kind::openAICompatible;
        p.baseURL = base() + u"/v1"_s;
        p.model = u"test-model"_s;
        p.contextTokens = 100000;
        p.deepThinking = false;
        return p;
    }
    // The user prompts in order of arrival, one for each request; they can still be read after
    // kill().
    const QStringList& prompts() const { return prompts_; }
    void setScript(Script script) { script_ = std::move(script); }
    // Taken up when the next reply is built; a stream already under way keeps its pace.
    void setChunkDelay(int ms) { delay_ = ms; }
    // The service goes away: every open connection drops at once.
    void kill() { peer_.reset(); }

private:
    HttpReply answer(const HttpRequest& request)
    {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QString user;
        // If a request holds several user messages the last one wins; with none the script gets an
        // empty string.
        for (const QJsonValue& m : body.value(u"messages"_s).toArray())
            if (m[u"role"_s].toString() == u"user"_s)
                user = m[u"content"_s].toString();
        prompts_.append(user);
        const QString text = script_(user);
        QList<QByteArray> events;
        // Six UTF-16 units go into each delta, so a text of 24 becomes four events. An empty text
        // gives no delta at all, just the closing two events.
        for (qsizetype i = 0; i < text.size(); i += 6) {
            const QJsonObject delta{{u"content"_s, text.mid(i, 6)}};
            events.append(QJsonDocument(QJsonObject{{u"choices"_s, QJsonArray{QJsonObject{{u"delta"_s, delta}}}}})
                              .toJson(QJsonDocument::Compact));
        }
        events.append(QJsonDocument(QJsonObject{{u"choices"_s, QJsonArray{QJsonObject{{u"delta"_s, QJsonObject{}},
                                                                                       {u"finish_reason"_s, u"stop"_s}}}}})
                          .toJson(QJsonDocument::Compact));
        events.append("[DONE]");
        // Framed in chunks as the services do, so a connection that drops mid-answer reads as broken.
        HttpReply reply = HttpReply::events(events, delay_);
        reply.headers.append(std::pair<QByteArray, QByteArray>("Transfer-Encoding", "chunked"));
        // Each piece gets its length in hexadecimal and a line break in front and a line break
        // behind, so 26 bytes are announced as 1a. The length must be taken before the bytes are
        // replaced.
        for (HttpReply::Chunk& c : reply.chunks)
            c.bytes = QByteArray::number(c.bytes.size(), 16) + "\r\n" + c.bytes + "\r\n";
        // The zero-length chunk ends the body. It has to come last, after the loop, or it would be
        // framed itself.
        reply.chunks.push_back({0, "0\r\n\r\n"});
        return reply;
    }

    // Declared before peer_, as are delay_ and prompts_, so that the peer, whose handler uses
    // them, is destroyed first.
    Script script_;
    int delay_;
    QStringList prompts_;
    std::unique_ptr<HttpPeer> peer_;
};

// The two kinds of prompt are told apart by their opening words alone, so these must match the
// wording the ask jobs send.
inline bool isUnderstanding(const QString& user) { return user.startsWith(u"The user is searching"_s); }
inline bool isAnswer(const QString& user) { return user.startsWith(u"录音片段："_s) || user.startsWith(u"Excerpts"_s); }

// The R number the answer prompt gave the recording titled `title`.
inline QString labelOf(const QString& prompt, const QString& title)
{
    // The title is escaped because some hold characters with a meaning in patterns. Its end is not
    // anchored: 产品定价课 also matches the header of 产品定价课 2, and the first header in the prompt wins.
    const QRegularExpression header(u"^R(\\d+)(?:：《|: “)"_s + QRegularExpression::escape(title),
                                    QRegularExpression::MultilineOption);
    const auto match = header.match(prompt);
    // A prompt without that recording gives R1, so the script still returns a well-formed
    // citation.
    return match.hasMatch() ? u"R"_s + match.captured(1) : u"R1"_s;
}

// Serves the search model's file, honouring "Range: bytes=N-", slowly when told.
struct ModelFile {
    QByteArray content;
    int chunkDelayMs = 0;

    HttpReply operator()(const HttpRequest& request) const
    {
        const QByteArray range = request.header("range");
        qint64 from = 0;
        HttpReply reply;
        reply.headers = {{"Content-Type", "application/octet-stream"}};
        if (!range.isEmpty()) {
            // Drops the six characters of "bytes=" and the closing dash: "bytes=1000-" has 11
            // characters, so 4 are read from position 6. A range with an end is not understood
            // here.
            from = range.mid(6, range.size() - 7).toLongLong();
            reply.status = 206;
            reply.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                       QByteArray::number(content.size() - 1) + '/' +
                                                       QByteArray::number(content.size())});
        }
        const QByteArray body = content.mid(from);
        reply.headers.append({"Content-Length", QByteArray::number(body.size())});
        // The 3,000,000 bytes of SetUp make 12 chunks, the last of 116,416 bytes; chunkDelayMs
        // applies to each of them.
        for (qsizetype i = 0; i < body.size(); i += 262144)
            reply.chunks.push_back({chunkDelayMs, body.mid(i, 262144)});
        return reply;
    }
};

class AskFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The base SetUp has to run first, because home is used here. The store below keeps to the
        // same order, being built on *keys.
        keys = std::make_unique<KeyFile>(home.path(u"keys.json"_s));
        providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
        services.providers = providers.get();
        services.keys = keys.get();
        settings().set(u"welcomed"_s, true);
        // A fixed pattern, (i * 7919) % 251, gives the same file and digest on each run. It
        // repeats every 251 bytes, which does not divide the chunk size, so neighbouring chunks
        // differ.
        QByteArray bytes(3'000'000, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        modelFile.content = bytes;
        spec = ModelSpec::embedding();
        spec.folderPath = u"Models/Embedding-test"_s;
        spec.fileBytes = bytes.size();
        // Size and digest are fixed to these bytes. A test that changes modelFile.content
        // afterwards therefore serves a file that fails the check.
        spec.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        spec.sources = {QUrl(filePeer.base() + u"/models/search.gguf"_s)};
        searchServer = std::make_unique<LocalAIServer>(spec);
        searchModel = std::make_unique<LocalAIModel>(spec, *providers, *searchServer);
    }
    void TearDown() override
    {
        // The page goes first, since it was built over the model and *searchModel. The search
        // model likewise goes before the server it was given.
        pane_.reset();
        ShellFixture::TearDown();
        chat.reset();
        searchModel.reset();
        searchServer.reset();
    }

    // The generated library: `count` recordings, the first today and each next two days earlier.
    std::vector<SessionMeta> seedLibrary(int count)
    {
        std::vector<SessionMeta> made;
        for (int i = 0; i < count; ++i) {
            // Past the tenth recording the topics start again: number 10 takes topic 0 in round 1
            // and is titled 产品定价课 2, with a marked repeat of its fact.
            const Topic& t = topics()[size_t(i) % topics().size()];
            const int round = i / int(topics().size());
            const QString title = round == 0 ? t.title : t.title + u' ' + QString::number(round + 1);
            SessionMeta meta = recordingOn(i * 2, QTime(10, 0), title, t.series);
            const bool english = !t.fact.contains(u'。');
            library().saveTranscript(talk(title, round == 0 ? t.fact : t.fact + (english ? u" (again)"_s : u"（再讲一次）"_s),
                                          english),
                                     meta.id);
            // Read back after the transcript is saved, so the caller gets the entry as the library
            // now holds it.
            made.push_back(*library().meta(meta.id));
        }
        return made;
    }

    // A language-model service is the active profile.
    ChatPeer& connectChat(ChatPeer::Script script, int chunkDelayMs = 30)
    {
        // Replaces a service connected earlier, so a reference returned before is no longer valid.
        // The new profile becomes the sole one and is selected.
        chat = std::make_unique<ChatPeer>(std::move(script), chunkDelayMs);
        const ProviderProfile p = chat->profile();
        providers->setProfiles({p});
        providers->select(p.id);
        return *chat;
    }

    AppModel& makeModel()
    {
        // Real ask jobs are put into services before make(); a test that wants other jobs must
        // call make() itself.
        services.ask = std::make_shared<AskJobs>();
        AppModel& m = make();
        // Asked anew each time, so a download that finishes later counts. The null check covers
        // the time after TearDown has dropped the search model.
        m.askAllState()->searchModelReady = [this] { return searchModel && searchModel->isReady(); };
        m.askAllState()->embedder = [this] { return SearchEmbedder(embedding); };
        return m;
    }

    // The page's view model as the main window makes it, its questions answered by `answers`.
    AskAllPane& pane(AppModel& m)
    {
        // A second call builds the new page and then destroys the former one, so references to the
        // former page, its chips or its rows must not be used afterwards.
        pane_ = std::make_unique<AskAllPane>(
            m, *searchModel,
            [this](const QString& message, const QString& informative, const QStringList& buttons,
                   std::function<void(int)> answered) {
                // Nothing is shown: the question waits with its callback, so a test can change the
                // state before it answers.
                asked.push_back({message, informative, buttons, std::move(answered)});
            });
        return *pane_;
    }

    // A question the page asked, answered with the button of that index.
    void answer(int index)
    {
        // Questions are answered oldest first. On an empty queue the check fails and leaves this
        // function, not the calling test.
        ASSERT_FALSE(asked.empty());
        auto question = std::move(asked.front());
        // Taken off the queue before the callback runs, so the callback may ask another question.
        asked.erase(asked.begin());
        question.answered(index);
    }

    struct Question {
        QString message;
        QString informative;
        // The position in this list is the index answer() takes; -1 stands for closing without a
        // button.
        QStringList buttons;
        std::function<void(int)> answered;
    };

    std::unique_ptr<KeyFile> keys;
    std::unique_ptr<ProviderStore> providers;
    std::unique_ptr<ChatPeer> chat;
    EmbeddingPeer embedding;
    ModelFile modelFile;
    // Declared after modelFile, which its handler serves from, and started with the fixture, so
    // SetUp can already ask for its base address.
    HttpPeer filePeer{[this](const HttpRequest& r) { return modelFile(r); }};
    ModelSpec spec;
    std::unique_ptr<LocalAIServer> searchServer;
    std::unique_ptr<LocalAIModel> searchModel;
    std::unique_ptr<AskAllPane> pane_;
    std::vector<Question> asked;
};

}  // namespace askfixture
