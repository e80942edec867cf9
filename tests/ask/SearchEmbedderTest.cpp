// The embedding client against our stand-in for the local search model server.

#include "ai/LocalAIError.h"
#include "ai/LocalAIServer.h"
#include "ask/AskIndexFiles.h"
#include "ask/AskIndexRefresh.h"
#include "ask/SearchEmbedder.h"
#include "base/JsonReader.h"
#include "support/Await.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The stand-in's vector of a text: 8 values from its SHA-256.
std::vector<float> vectorOf(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    std::vector<float> v;
    for (int i = 0; i < 8; ++i)
        v.push_back(float(double(quint8(digest[i])) / 255.0));
    return v;
}

class SearchEmbedderTest : public ::testing::Test {
protected:
    SearchEmbedderTest()
    {
        searchModel.folderPath += u"-test"_s;
        searchModel.fileBytes = 16;
        writeFile(searchModel.modelFile(), QByteArray(16, 'g'));
        server = std::make_unique<LocalAIServer>(searchModel);
        server->setTiming({20ms, 20ms, 10s, 10s});
    }

    void setScript(const QJsonObject& embeddings)
    {
        writeFile(home.path(u"script.json"_s),
                  QJsonDocument(QJsonObject{{u"embeddings"_s, embeddings}}).toJson(QJsonDocument::Compact));
    }
    // The inputs of each embeddings request, in order.
    std::vector<QStringList> requests() const
    {
        std::vector<QStringList> out;
        const QDir folder(home.path(u"record"_s));
        QStringList started = folder.entryList({u"[0-9]*[0-9].json"_s});
        started.removeIf([](const QString& name) { return name.contains(u'-'); });
        if (started.size() != 1)
            return out;
        const QString pid = started.first().chopped(5);
        for (int n = 1;; ++n) {
            QFile file(folder.filePath(pid + u"-embeddings-%1.json"_s.arg(n)));
            if (!file.open(QIODevice::ReadOnly))
                return out;
            QStringList inputs;
            for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value(u"input"_s).toArray())
                inputs.append(v.toString());
            out.push_back(inputs);
        }
    }
    QString failure(QStringList texts)
    {
        SearchEmbedder embedder(*server);
        try {
            await(embedder.embed(std::move(texts)));
        } catch (const LocalAIError& e) {
            return e.detail();
        }
        return u"(no error)"_s;
    }

    TempHome home;
    ScopedEnv path{"PATH", QByteArray(ORLATCH_STANDIN_DIR) + ':' + qgetenv("PATH")};
    ScopedEnv record{"LLAMA_STANDIN_RECORD", QFile::encodeName(home.path(u"record"_s))};
    ScopedEnv script{"LLAMA_STANDIN_SCRIPT", QFile::encodeName(home.path(u"script.json"_s))};
    ModelSpec searchModel = ModelSpec::embedding();
    std::unique_ptr<LocalAIServer> server;
};

}  // namespace

TEST_F(SearchEmbedderTest, BatchesOfSixteenInInputOrder)
{
    SearchEmbedder embedder(*server);
    EXPECT_TRUE(await(embedder.embed({})).empty());
    EXPECT_FALSE(server->processId());  // nothing to embed starts no server

    setScript({{u"reversed"_s, true}});  // items come back by descending "index"
    QStringList texts;
    for (int i = 0; i < 40; ++i)
        texts.append(u"第%1段 passage"_s.arg(i));
    texts[3] = QString(3000, u'长');
    const auto vectors = await(embedder.embed(texts));
    ASSERT_EQ(vectors.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(vectors[size_t(i)], vectorOf(i == 3 ? QString(2400, u'长') : texts[i])) << i;
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].size(), 16);
    EXPECT_EQ(sent[1].size(), 16);
    EXPECT_EQ(sent[2].size(), 8);
    EXPECT_EQ(sent[0][3], QString(2400, u'长'));
    EXPECT_EQ(server->inFlight(), 0);
}

TEST_F(SearchEmbedderTest, ABadReplyFailsTheWholeCall)
{
    const std::vector<std::pair<QJsonObject, QString>> cases = {
        {{{u"dropLast"_s, true}}, u"embeddings: 15 for 16"_s},
        {{{u"status"_s, 500}, {u"body"_s, u"model crashed"_s}}, u"embeddings 500: model crashed"_s},
        {{{u"status"_s, 503}, {u"body"_s, QString(1000, u'x')}}, u"embeddings 503: "_s + QString(200, u'x')},
        // A vector of another length never reaches a caller, so it cannot be stored.
        {{{u"shortAt"_s, 5}}, u"embeddings: a vector of 7 values, not 8"_s},
    };
    QStringList sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.append(u"t%1"_s.arg(i));
    for (const auto& [embeddings, detail] : cases) {
        // The stand-in reads its script when it starts: a server of its own for each case.
        setScript(embeddings);
        server->stop();
        server = std::make_unique<LocalAIServer>(searchModel);
        server->setTiming({20ms, 20ms, 10s, 10s});
        EXPECT_EQ(failure(sixteen), detail);
        EXPECT_EQ(server->inFlight(), 0);  // released exactly once
    }
}

TEST(SearchEmbedderReplyTest, ItemsByIndexOrInTheirOrder)
{
    EXPECT_EQ(SearchEmbedder::decodeReply(R"({"data":[{"embedding":[2],"index":2},{"embedding":[0],"index":0},)"
                                          R"({"embedding":[1],"index":1}],"model":"m"})"),
              (std::vector<std::vector<float>>{{0}, {1}, {2}}));
    EXPECT_EQ(SearchEmbedder::decodeReply(R"({"data":[{"embedding":[5]},{"embedding":[4]}]})"),
              (std::vector<std::vector<float>>{{5}, {4}}));
    for (const QByteArray& bad : {QByteArray(R"({"data":[{"index":0}]})"), QByteArray(R"({"object":"list"})"),
                                 QByteArray(R"({"data":[{"embedding":["x"]}]})"), QByteArray("<html>")})
        EXPECT_THROW(SearchEmbedder::decodeReply(bad), Json::DecodeError) << bad.toStdString();
}

TEST_F(SearchEmbedderTest, TheIndexIsReusedRebuiltAndGivenVectors)
{
    const QString model = searchModel.fileName;
    const QString one = home.path(u"lib/one"_s), blank = home.path(u"lib/blank"_s);
    QDir().mkpath(one);
    QDir().mkpath(blank);
    std::vector<AskIndexRefresh::Recording> recordings = {
        {u"one"_s, u"笔记"_s, one, {{0, 5, u"大家好"_s}, {10, 70, u"第二段"_s}, {80, 85, u"第三段"_s}}},
        {u"blank"_s, u"空"_s, blank, {{0, 5, u"  "_s}}},
    };
    AskCache cache;
    cache.insert(u"gone"_s, {});
    await(AskIndexRefresh::refresh(&cache, recordings, model));
    EXPECT_FALSE(cache.contains(u"gone"_s));
    ASSERT_EQ(cache.value(u"one"_s).passages.size(), 2u);
    EXPECT_TRUE(cache.value(u"blank"_s).passages.empty());
    EXPECT_EQ(AskIndexFiles::read(one)->fingerprint, AskIndex::fingerprint(recordings[0].paragraphs, u"笔记"_s));

    await(AskIndexRefresh::addVectors(&cache, recordings, SearchEmbedder(*server), model));
    const auto vectors = cache.value(u"one"_s).vectors;
    ASSERT_TRUE(vectors);
    EXPECT_EQ(*vectors, (std::vector<std::vector<float>>{vectorOf(u"笔记\n大家好 第二段"_s), vectorOf(u"笔记\n第三段"_s)}));
    EXPECT_FALSE(cache.value(u"blank"_s).vectors);
    EXPECT_FALSE(QFile::exists(AskIndexFiles::vectorsURL(blank)));
    EXPECT_EQ(AskIndexFiles::read(one)->vectorDim, 8);
    EXPECT_EQ(QFileInfo(AskIndexFiles::vectorsURL(one)).size(), 2 * 8 * 4);

    // A later run reads both files back; under another model's name the vectors are not used.
    AskCache later;
    await(AskIndexRefresh::refresh(&later, recordings, model));
    EXPECT_EQ(later.value(u"one"_s), cache.value(u"one"_s));
    AskCache otherModel;
    await(AskIndexRefresh::refresh(&otherModel, recordings, u"other.gguf"_s));
    EXPECT_FALSE(otherModel.value(u"one"_s).vectors);

    // A new title rebuilds the index and drops the vectors file, though the passages stay.
    recordings[0].title = u"新标题"_s;
    await(AskIndexRefresh::refresh(&cache, recordings, model));
    EXPECT_FALSE(cache.value(u"one"_s).vectors);
    EXPECT_FALSE(QFile::exists(AskIndexFiles::vectorsURL(one)));
    EXPECT_FALSE(AskIndexFiles::read(one)->vectorModel);
}

TEST_F(SearchEmbedderTest, VectorsOfTheWrongLengthNeverReachTheIndex)
{
    setScript({{u"shortAt"_s, 1}});
    const QString one = home.path(u"lib/one"_s);
    QDir().mkpath(one);
    const std::vector<AskIndexRefresh::Recording> recordings = {
        {u"one"_s, u"笔记"_s, one, {{0, 5, u"大家好"_s}, {10, 70, u"第二段"_s}, {80, 85, u"第三段"_s}}}};
    AskCache cache;
    await(AskIndexRefresh::refresh(&cache, recordings, searchModel.fileName));
    EXPECT_THROW(await(AskIndexRefresh::addVectors(&cache, recordings, SearchEmbedder(*server), searchModel.fileName)),
                 LocalAIError);
    EXPECT_FALSE(cache.value(u"one"_s).vectors);
    EXPECT_FALSE(QFile::exists(AskIndexFiles::vectorsURL(one)));
    EXPECT_FALSE(AskIndexFiles::read(one)->vectorDim);
}
