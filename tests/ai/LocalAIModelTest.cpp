#include "ai/KeyFile.h"
#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/NetworkError.h"
#include "ai/ProviderStore.h"
#include "ai/ResumableDownload.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "support/Await.h"
#include "support/HttpPeer.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using State = LocalAIModel::State;

// Serves one file, honouring "Range: bytes=N-" unless told otherwise.
struct FileServer {
    QByteArray content;
    bool ignoreRange = false;
    qint64 cutAfter = -1;  // close the connection after this many body bytes
    int status = 0;        // answer every request with this status instead
    int chunkDelayMs = 0;
    bool hang = false;  // after what was sent, keep the connection open and silent

    HttpReply operator()(const HttpRequest& request) const
    {
        if (request.method == "HEAD")
            return HttpReply::text(404, {});
        if (status)
            return HttpReply::text(status, "no");
        const QByteArray range = request.header("range");
        qint64 from = 0;
        HttpReply reply;
        reply.headers = {{"Content-Type", "application/octet-stream"}};
        if (!range.isEmpty() && !ignoreRange) {
            from = range.mid(6, range.size() - 7).toLongLong();
            if (from >= content.size()) {
                reply.status = 416;
                reply.headers.append({"Content-Range", "bytes */" + QByteArray::number(content.size())});
                // As servers send it. Without a length the reply lasts until the close, which
                // can cross the client's abort; Qt then sent the request a second time.
                reply.headers.append({"Content-Length", QByteArray("0")});
                return reply;
            }
            reply.status = 206;
            reply.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                       QByteArray::number(content.size() - 1) + '/' +
                                                       QByteArray::number(content.size())});
        }
        const QByteArray body = content.mid(from);
        reply.headers.append({"Content-Length", QByteArray::number(body.size())});
        const QByteArray sent = cutAfter >= 0 ? body.left(cutAfter) : body;
        for (qsizetype i = 0; i < sent.size(); i += 16384)
            reply.chunks.push_back({chunkDelayMs, sent.mid(i, 16384)});
        reply.hang = hang;
        return reply;
    }
};

QByteArray randomBytes(qsizetype n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

class LocalAIModelTest : public ::testing::Test {
protected:
    TempHome home;
    Settings settings{home.path(u"settings.json"_s)};
    KeyFile keys{home.path(u"keys.json"_s)};
    ProviderStore store{settings, keys};
    FileServer files{randomBytes(300'000)};
    // Answers HEAD requests of the file when set, as the model hub does.
    std::function<HttpReply(const HttpRequest&)> hub;
    HttpPeer peer{[this](const HttpRequest& r) { return hub && r.method == "HEAD" ? hub(r) : files(r); }};
    ModelSpec spec = makeSpec();
    LocalAIServer server{spec};

    ModelSpec makeSpec() const
    {
        ModelSpec s = ModelSpec::chat();
        s.folderPath = u"Models/LLM-test"_s;
        s.fileBytes = files.content.size();
        s.sha256 = QString::fromLatin1(QCryptographicHash::hash(files.content, QCryptographicHash::Sha256).toHex());
        s.sources = {QUrl(peer.base() + u"/models/test.gguf"_s)};
        return s;
    }
    std::unique_ptr<LocalAIModel> model(const ModelSpec& s)
    {
        return std::make_unique<LocalAIModel>(s, store, server);
    }
    static bool settled(const LocalAIModel& m) { return !m.isDownloading(); }
    QByteArray digest() const { return QCryptographicHash::hash(files.content, QCryptographicHash::Sha256).toHex(); }
    std::size_t gets() const
    {
        return std::count_if(peer.requests().begin(), peer.requests().end(),
                             [](const HttpRequest& r) { return r.method == "GET"; });
    }
    static QString logText()
    {
        AppLog::flush();
        return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
    }
};

}  // namespace

TEST_F(LocalAIModelTest, ADownloadIsVerifiedInstalledAndConnected)
{
    auto m = model(spec);
    EXPECT_EQ(m->state().kind, State::Kind::absent);
    std::vector<State> seen;
    QString readyName;
    QObject::connect(m.get(), &LocalAIModel::stateChanged, [&] { seen.push_back(m->state()); });
    QObject::connect(m.get(), &LocalAIModel::modelReady, [&](const QString& name) { readyName = name; });
    m->download();
    EXPECT_EQ(m->state(), (State{State::Kind::downloading, 0, 0, {}}));
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state().kind, State::Kind::ready) << m->state().text.toStdString();
    EXPECT_EQ(readFile(spec.modelFile()), files.content);
    EXPECT_FALSE(QFileInfo::exists(spec.partialFile()));
    EXPECT_EQ(readyName, u"Qwen3.5-4B-Q4_K_M.gguf"_s);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2].kind, State::Kind::verifying);
    EXPECT_EQ(peer.requests().size(), 1u);
    EXPECT_FALSE(peer.requests()[0].hasHeader("range"));
    // Ready with nothing active: the local profile is added and chosen.
    ASSERT_EQ(store.profiles().size(), 1);
    EXPECT_TRUE(store.profiles()[0].isLocalAI());
    EXPECT_EQ(store.activeID(), ProviderProfile::localAIID());
    EXPECT_TRUE(logText().contains(u"local AI: model ready"_s));

    m->download();  // ready: nothing happens
    EXPECT_FALSE(m->isDownloading());
    EXPECT_EQ(model(spec)->state().kind, State::Kind::ready);  // found at the next start
}

TEST_F(LocalAIModelTest, WithAnActiveProfileTheLocalOneIsAddedButNotChosen)
{
    ProviderProfile mine = ProviderProfile::custom();
    store.setProfiles({mine});
    store.select(mine.id);
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(store.profiles().size(), 2);
    EXPECT_EQ(store.activeID(), mine.id);
}

TEST_F(LocalAIModelTest, AnInterruptedDownloadResumesWhereItStopped)
{
    files.cutAfter = 100'000;
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state().kind, State::Kind::failed);
    EXPECT_EQ(m->state().text, u"下载断了，连不上模型的下载服务器：检查网络后再下载，已经下载的部分不会丢。"_s);
    EXPECT_EQ(m->partialBytes(), 100'000);
    EXPECT_TRUE(logText().contains(u"ERROR local AI download failed: "_s));

    files.cutAfter = -1;
    m->download();
    EXPECT_EQ(m->state(), (State{State::Kind::downloading, 100'000.0 / 300'000.0, 100'000, {}}));
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state().kind, State::Kind::ready) << m->state().text.toStdString();
    EXPECT_EQ(peer.requests().back().header("range"), "bytes=100000-");
    EXPECT_EQ(readFile(spec.modelFile()), files.content);
}

TEST_F(LocalAIModelTest, AServerThatIgnoresRangeStartsOver)
{
    writeFile(spec.partialFile(), "stale bytes from another file");
    files.ignoreRange = true;
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state().kind, State::Kind::ready) << m->state().text.toStdString();
    EXPECT_EQ(peer.requests()[0].header("range"), "bytes=29-");
    EXPECT_EQ(readFile(spec.modelFile()), files.content);
}

TEST_F(LocalAIModelTest, ACompletePartialFileIsCheckedAtOnce)
{
    writeFile(spec.partialFile(), files.content);
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state().kind, State::Kind::ready) << m->state().text.toStdString();
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].header("range"), "bytes=300000-");
}

TEST_F(LocalAIModelTest, APartialFileLongerThanTheModelIsFetchedAgain)
{
    writeFile(spec.partialFile(), files.content + "trailing junk");
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state().kind, State::Kind::ready) << m->state().text.toStdString();
    ASSERT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(peer.requests()[0].header("range"), "bytes=300013-");
    EXPECT_FALSE(peer.requests()[1].hasHeader("range"));
}

TEST_F(LocalAIModelTest, ADigestMismatchRemovesThePartialFile)
{
    spec.sha256 = QString(64, u'0');
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state(), (State{State::Kind::failed, 0, 0, u"下载的模型文件不完整或被改动过，已删掉。请重新下载。"_s}));
    EXPECT_FALSE(QFileInfo::exists(spec.partialFile()));
    EXPECT_FALSE(QFileInfo::exists(spec.modelFile()));
    EXPECT_TRUE(store.profiles().isEmpty());
}

TEST_F(LocalAIModelTest, AServerErrorKeepsThePartialFile)
{
    writeFile(spec.partialFile(), "0123456789");
    files.status = 503;
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state().text, u"下载服务器返回错误 503，稍后再试。"_s);
    EXPECT_EQ(readFile(spec.partialFile()), "0123456789");
    EXPECT_TRUE(logText().contains(u"local AI: 127.0.0.1 failed: HTTP 503"_s));
}

TEST_F(LocalAIModelTest, CancellingKeepsWhatCameForTheNextTry)
{
    files.chunkDelayMs = 30;
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return m->partialBytes() > 0; }));
    m->cancel();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state(), State{});
    const qint64 kept = m->partialBytes();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, files.content.size());
    EXPECT_FALSE(logText().contains(u"download failed"_s));

    files.chunkDelayMs = 0;
    m->download();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state().kind, State::Kind::ready);
    EXPECT_EQ(peer.requests().back().header("range"), "bytes=" + QByteArray::number(kept) + '-');
}

TEST_F(LocalAIModelTest, DeletingRemovesFilesAndTheLocalProfile)
{
    files.chunkDelayMs = 30;
    store.addLocalAI(true);
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return m->partialBytes() > 0; }));
    m->deleteModel();
    EXPECT_EQ(m->state(), State{});
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state(), State{});
    EXPECT_FALSE(QFileInfo::exists(spec.partialFile()));
    EXPECT_FALSE(QFileInfo::exists(spec.modelFile()));
    EXPECT_TRUE(store.profiles().isEmpty());
    EXPECT_FALSE(store.activeID());
    EXPECT_TRUE(logText().contains(u"local AI: model deleted"_s));
}

TEST_F(LocalAIModelTest, NotEnoughSpaceStartsNothing)
{
    spec.fileBytes = 100'000'000'000'000'000;
    auto m = model(spec);
    m->download();
    EXPECT_FALSE(m->isDownloading());
    EXPECT_EQ(m->state().kind, State::Kind::failed);
    EXPECT_TRUE(m->state().text.startsWith(u"磁盘空间不够：需要约 100000.0 TB，现在只剩 "_s)) << m->state().text.toStdString();
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(LocalAIModelTest, NoSourceOrNoHubForTheDigestDownloadsNothing)
{
    ModelSpec noSource = spec;
    noSource.sources.clear();
    // Plain http away from this machine could not vouch for a digest; nothing is asked of it.
    ModelSpec noHub = spec;
    noHub.sha256.clear();
    noHub.sources = {QUrl(u"http://hub.invalid/models/test.gguf"_s)};
    const std::pair<ModelSpec, QString> cases[] = {
        {noSource, u"没有可用的下载地址。"_s},
        {noHub, u"拿不到模型发布方公布的校验值（SHA-256），没法确认下载的文件完好，所以没有下载。稍后再试。"_s},
    };
    for (const auto& [s, text] : cases) {
        auto m = model(s);
        EXPECT_EQ(m->unavailableText(), text);  // known before any try
        m->download();
        ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
        EXPECT_EQ(m->state().text, text);
        EXPECT_EQ(m->unavailableText(), text);
    }
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(LocalAIModelTest, WithoutAFixedDigestTheHubsIsReadFirst)
{
    const QString noDigest =
        u"拿不到模型发布方公布的校验值（SHA-256），没法确认下载的文件完好，所以没有下载。稍后再试。"_s;
    const QString mismatch = u"下载的模型文件不完整或被改动过，已删掉。请重新下载。"_s;
    const QByteArray elsewhere = "http://localhost:" + QByteArray::number(peer.port()) + "/storage/test.gguf";
    auto answer = [](int status, QList<std::pair<QByteArray, QByteArray>> headers) {
        HttpReply reply = HttpReply::text(status, {});
        reply.headers.append(headers);
        return reply;
    };
    struct Case {
        const char* name;
        std::function<HttpReply(const HttpRequest&)> hub;
        QString failure;  // empty: the model becomes ready
        bool fetched;
    };
    const std::vector<Case> cases{
        {"the tag on the file's own answer",
         [&](const HttpRequest&) {
             return answer(200, {{"X-Linked-Etag", '"' + digest() + '"'}});
         },
         {},
         true},
        {"the tag on the hub's redirect to its storage",
         [&](const HttpRequest&) {
             return answer(302, {{"X-Linked-Etag", '"' + digest().toUpper() + '"'}, {"Location", elsewhere}});
         },
         {},
         true},
        {"a tag that is not the file's",
         [&](const HttpRequest&) {
             return answer(200, {{"X-Linked-Etag", '"' + QByteArray(64, 'a') + '"'}});
         },
         mismatch, true},
        {"a tag that is no SHA-256",
         [&](const HttpRequest&) {
             return answer(200, {{"X-Linked-Etag", "\"5d41402abc4b2a76b9719d911017c592\""}});
         },
         noDigest, false},
        {"a weak tag",
         [&](const HttpRequest&) {
             return answer(200, {{"X-Linked-Etag", "W/\"" + digest() + '"'}});
         },
         noDigest, false},
        {"no tag",
         [&](const HttpRequest&) {
             return answer(200, {{"ETag", '"' + digest() + '"'}});
         },
         noDigest, false},
        {"the tag only from another host",
         [&](const HttpRequest& r) {
             if (r.header("host").startsWith("localhost"))
                 return answer(200, {{"X-Linked-Etag", '"' + digest() + '"'}});
             return answer(302, {{"Location", elsewhere}});
         },
         noDigest, false},
        {"the file missing", [&](const HttpRequest&) { return answer(404, {}); }, noDigest, false},
    };
    spec.sha256.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(spec.partialFile());
        QFile::remove(spec.modelFile());
        const std::size_t getsBefore = gets();
        hub = c.hub;
        auto m = model(spec);
        EXPECT_TRUE(m->unavailableText().isEmpty());  // a hub on its own address may give the digest
        m->download();
        ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
        EXPECT_EQ(gets() > getsBefore, c.fetched);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(m->state().kind, State::Kind::ready) << m->state().text.toStdString();
            EXPECT_EQ(readFile(spec.modelFile()), files.content);
        } else {
            EXPECT_EQ(m->state(), (State{State::Kind::failed, 0, 0, c.failure}));
            EXPECT_FALSE(QFileInfo::exists(spec.modelFile()));
        }
        // Only a download that cannot be checked is no longer offered.
        EXPECT_EQ(m->unavailableText(), c.failure == noDigest ? noDigest : QString());
    }
    EXPECT_TRUE(
        logText().contains(u"local AI: 127.0.0.1 failed: the publisher's SHA-256 of the file could not be read"_s));
}

TEST_F(LocalAIModelTest, CancellingWhileTheDigestIsAskedForStopsQuietly)
{
    QTcpServer silent;  // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    spec.sha256.clear();
    spec.sources = {QUrl(u"http://127.0.0.1:%1/models/test.gguf"_s.arg(silent.serverPort()))};
    auto m = model(spec);
    m->download();
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    m->cancel();
    ASSERT_TRUE(waitUntil([&] { return settled(*m); }));
    EXPECT_EQ(m->state(), State{});
    EXPECT_TRUE(m->unavailableText().isEmpty());
    EXPECT_FALSE(logText().contains(u"failed"_s));
}

TEST(ModelSpecTest, WhoMayGiveTheDigest)
{
    const struct {
        const char* source;
        const char* answer;
        bool vouches;
    } cases[] = {
        {"https://huggingface.co/Qwen/m/resolve/main/m.gguf", "https://huggingface.co/Qwen/m/resolve/main/m.gguf",
         true},
        {"https://huggingface.co/Qwen/m/resolve/main/m.gguf", "https://huggingface.co/Qwen/renamed/m.gguf", true},
        {"https://huggingface.co/Qwen/m/resolve/main/m.gguf", "https://cdn-lfs.hf.co/m.gguf", false},
        {"https://huggingface.co/Qwen/m/resolve/main/m.gguf", "http://huggingface.co/Qwen/m/resolve/main/m.gguf",
         false},
        {"https://huggingface.co/m.gguf", "https://huggingface.co:8443/m.gguf", false},
        {"http://huggingface.co/m.gguf", "http://huggingface.co/m.gguf", false},
        {"http://127.0.0.1:8080/m.gguf", "http://127.0.0.1:8080/other", true},
        {"http://[::1]:8080/m.gguf", "http://[::1]:8080/m.gguf", true},
        {"http://localhost:8080/m.gguf", "http://127.0.0.1:8080/m.gguf", false},
        {"ftp://127.0.0.1/m.gguf", "ftp://127.0.0.1/m.gguf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelSpec::vouchesFor(QUrl(QString::fromLatin1(c.source)), QUrl(QString::fromLatin1(c.answer))),
                  c.vouches)
            << c.source << " / " << c.answer;

    // The shipped models name no digest of their own and have a hub that may give one.
    for (const ModelSpec* s : {&ModelSpec::chat(), &ModelSpec::embedding()}) {
        EXPECT_TRUE(s->sha256.isEmpty());
        ASSERT_EQ(s->sources.size(), 1);
        EXPECT_TRUE(ModelSpec::vouchesFor(s->sources[0], s->sources[0]));
    }

    const QByteArray hex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(ModelSpec::digestFromEtag('"' + hex + '"'), QString::fromLatin1(hex));
    EXPECT_EQ(ModelSpec::digestFromEtag(" " + hex.toUpper() + " "), QString::fromLatin1(hex));
    EXPECT_TRUE(ModelSpec::digestFromEtag("W/\"" + hex + '"').isEmpty());
    EXPECT_TRUE(ModelSpec::digestFromEtag('"' + hex.left(63) + '"').isEmpty());
    EXPECT_TRUE(ModelSpec::digestFromEtag('"' + hex.left(63) + "g\"").isEmpty());
    EXPECT_TRUE(ModelSpec::digestFromEtag({}).isEmpty());
}

TEST_F(LocalAIModelTest, AStalledTransferIsATimeOutNotACancel)
{
    files.cutAfter = 100'000;
    files.hang = true;
    const QString target = home.path(u"stalled.part"_s);
    ResumableDownload stalled(spec.sources[0], target, files.content.size(), {}, 300ms);
    try {
        await(stalled.run());
        ADD_FAILURE() << "a stalled transfer succeeded";
    } catch (const NetworkError& e) {
        EXPECT_EQ(e.code(), QNetworkReply::TimeoutError);
        EXPECT_EQ(e.userText(), u"连不上 AI 接口。检查网络，以及设置 › AI 接口里的接口地址对不对，然后点「重试」。"_s);
    } catch (const DownloadCancelled&) {
        ADD_FAILURE() << "a stalled transfer read as the user's cancel";
    }
    EXPECT_EQ(readFile(target).size(), 100'000);

    // The user's own cancel of a transfer that may stall stays a cancel.
    QFile::remove(target);
    ResumableDownload cancelled(spec.sources[0], target, files.content.size(), {}, 20s);
    auto running = cancelled.run();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(target).size() > 0; }));
    cancelled.cancel();
    EXPECT_THROW(await(std::move(running)), DownloadCancelled);
}

TEST_F(LocalAIModelTest, Digests)
{
    const QString file = home.path(u"f.bin"_s);
    writeFile(file, "abc");
    EXPECT_TRUE(LocalAIModel::verify(file, u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s));
    EXPECT_FALSE(LocalAIModel::verify(file, u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"_s));
    EXPECT_FALSE(LocalAIModel::verify(home.path(u"missing"_s), u"ba7816bf"_s));
}
