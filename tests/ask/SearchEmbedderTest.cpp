// The embedding client against our stand-in for the local search model server.

#include "ai/LocalAIError.h"
#include "ai/LocalAIServer.h"
#include "ask/SearchEmbedder.h"
#include "base/JsonReader.h"
#include "support/Await.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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
        spec.folderPath += u"-test"_s;
        spec.fileBytes = 16;
        writeFile(spec.modelFile(), QByteArray(16, 'g'));
        server = std::make_unique<LocalAIServer>(spec);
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
    ModelSpec spec = ModelSpec::embedding();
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
        server = std::make_unique<LocalAIServer>(spec);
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
