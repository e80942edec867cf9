#include "ModelFixture.h"

#include "ai/LLMClient.h"
#include "ai/LocalAIServer.h"
#include "ai/ModelSpec.h"
#include "core/AppLog.h"
#include "platform/translate/ApertiumTranslator.h"
#include "platform/translate/LocalModelTranslator.h"

#include "support/Await.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString appLogText()
{
    AppLog::flush();
    return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
}

const QStringList english = {u"Good morning."_s, u"Thank you very much."_s, u"The cat is on the table."_s,
                             u"Where is the station?"_s, u"I like the music."_s};

class AppModelTranslationTest : public ModelFixture {
protected:
    ScopedEnv searchPath{"PATH", QByteArray(ORLATCH_STANDIN_DIR) + ':' + qgetenv("PATH")};
    ScopedEnv script{"LLAMA_STANDIN_SCRIPT", QFile::encodeName(home.path(u"script.json"_s))};
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orlatch-test-bus"};  // no PackageKit
    std::unique_ptr<LocalAIServer> server;
    CombinedTranslator translator{std::make_unique<ApertiumTranslator>(),
                                  std::make_unique<LocalModelTranslator>(LocalModelTranslator::Availability{
                                      [] { return true; }, [] { return true; }})};
    std::vector<double> progress;
    int revisions = 0;

    void SetUp() override
    {
        ModelFixture::SetUp();
        ModelSpec chatModel = ModelSpec::chat();
        chatModel.folderPath += u"-test"_s;
        chatModel.fileBytes = 16;
        writeFile(chatModel.modelFile(), QByteArray(16, 'g'));
        server = std::make_unique<LocalAIServer>(chatModel);
        server->setTiming({20ms, 20ms, 10s, 10s});
        services.translator = &translator;
        services.chatServer = server.get();  // held by the model while a recording runs
        make();
        LLMClient::setLocalRuntime(server.get());
        QObject::connect(model.get(), &AppModel::translateJobsChanged, [this] {
            if (model->translateJobs().size() == 1)
                progress.push_back(model->translateJobs().first());
        });
        QObject::connect(model.get(), &AppModel::revisionChanged, [this] { ++revisions; });
    }
    void TearDown() override
    {
        LLMClient::setLocalRuntime(nullptr);
        server->stop();
        ModelFixture::TearDown();
    }

    // A recording of `n` paragraphs (4 s apart, so each segment is one).
    SessionMeta recording(int n, const QString& locale, const QStringList& texts = english)
    {
        SessionMeta meta = addRecording(3, u"talk"_s, locale);
        std::vector<TranscriptSegment> segments;
        for (int i = 0; i < n; ++i)
            segments.push_back({i * 10.0, i * 10.0 + 5, texts[i % texts.size()] + u" "_s + QString::number(i)});
        library().saveTranscript(segments, meta.id);
        return meta;
    }
    bool idle(const QString& id) const { return !model->translateJobs().contains(id); }
    QString error(const QString& id) const { return model->translateErrors().value(id); }
};

}  // namespace

TEST_F(AppModelTranslationTest, TheSameLanguageOrAPairNoBackendHasIsRefused)
{
    struct Case {
        QString locale, target, error;
    };
    const std::vector<Case> cases = {
        {u"zh-CN"_s, u"zh-Hans"_s, u"录音本来就是这种语言，不用翻译。"_s},
        {u"en-GB"_s, u"en"_s, u"录音本来就是这种语言，不用翻译。"_s},
        {u"en-US"_s, u"sv"_s, u"这台电脑上的翻译暂不支持从「英语」翻成「瑞典语」。"_s}};
    for (const Case& c : cases) {
        const SessionMeta meta = recording(2, c.locale);
        model->translate(meta.id, c.target);
        ASSERT_TRUE(waitFor([&] { return idle(meta.id); }));
        EXPECT_EQ(error(meta.id), c.error) << c.locale.toStdString();
        EXPECT_FALSE(model->translation(meta.id));
    }
}

TEST_F(AppModelTranslationTest, AWholeTranscriptInBatchesOfTwentyAndReadBack)
{
    const SessionMeta meta = recording(45, u"en-US"_s);
    model->translate(meta.id, u"es"_s);
    model->translate(meta.id, u"fr"_s);  // a job runs: ignored
    ASSERT_TRUE(waitFor([&] { return idle(meta.id); }, 60'000));
    EXPECT_EQ(error(meta.id), QString());
    EXPECT_EQ(progress, (std::vector<double>{0, 20.0 / 45, 40.0 / 45, 1}));
    EXPECT_EQ(revisions, 3);  // one write a batch

    const auto translation = model->translation(meta.id);
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->target, u"es"_s);
    ASSERT_EQ(translation->paragraphs.size(), 45u);
    EXPECT_EQ(translation->paragraphs[0].source, u"Good morning. 0"_s);
    EXPECT_TRUE(translation->paragraphs[0].text.startsWith(u"Buenos días"_s)) << translation->paragraphs[0].text.toStdString();
    EXPECT_TRUE(translation->paragraphs[2].text.startsWith(u"El gato"_s));
    EXPECT_EQ(model->untranslatedCount(meta.id), 0);
    EXPECT_TRUE(appLogText().contains(u"translating "_s + meta.id + u" en→es: 45 of 45 paragraphs"_s));

    // Another target replaces the file at its first save.
    // A Debian package away: the install is offered (without PackageKit, as the apt command).
    std::vector<std::optional<AppModel::TranslationDownload>> requests;
    QObject::connect(model.get(), &AppModel::translationDownloadChanged,
                     [&] { requests.push_back(model->translationDownload()); });
    model->translate(meta.id, u"ca"_s);
    ASSERT_TRUE(waitFor([&] { return !error(meta.id).isEmpty(); }));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (AppModel::TranslationDownload{meta.id, u"en"_s, u"ca"_s}));
    EXPECT_FALSE(requests[1]);
    EXPECT_TRUE(idle(meta.id));
    EXPECT_TRUE(appLogText().contains(u"translation download en→ca: "_s));
    EXPECT_TRUE(error(meta.id).startsWith(u"翻译要用的语言包没有下载好，联网后再试一次。"_s));
    EXPECT_TRUE(error(meta.id).contains(u"sudo apt install apertium-eng-cat"_s));
    EXPECT_EQ(model->translation(meta.id)->target, u"es"_s);  // nothing was replaced
}

TEST_F(AppModelTranslationTest, AFailedBatchKeepsWhatWasTranslatedAndSaysWhatIsLeft)
{
    const QStringList chinese = {u"大家好"_s, u"今天讲翻译"_s, u"谢谢"_s};
    const SessionMeta meta = recording(45, u"zh-CN"_s, chinese);
    writeFile(home.path(u"script.json"_s), R"({"reply": ["Translated"]})");
    // After the first batch the local server goes away and cannot come back.
    bool broken = false;
    QObject::connect(model.get(), &AppModel::revisionChanged, [&] {
        if (!broken) {
            broken = true;
            writeFile(home.path(u"script.json"_s), R"({"exitAtStart": 1})");
            server->stop();
        }
    });
    model->translate(meta.id, u"en"_s);
    ASSERT_TRUE(waitFor([&] { return idle(meta.id); }, 60'000));
    EXPECT_TRUE(error(meta.id).startsWith(u"翻译没有完成："_s)) << error(meta.id).toStdString();
    EXPECT_TRUE(error(meta.id).contains(u"已经翻好的段落保留着，可以再点一次接着翻。"_s));
    EXPECT_TRUE(error(meta.id).contains(u"还有 25 段没翻好，第一段在 03:20。"_s)) << error(meta.id).toStdString();
    EXPECT_EQ(model->translation(meta.id)->paragraphs.size(), 20u);
    EXPECT_EQ(model->untranslatedCount(meta.id), 25);

    // Again: only the remaining paragraphs go.
    writeFile(home.path(u"script.json"_s), R"({"reply": ["Translated"]})");
    progress.clear();
    model->translate(meta.id, u"en"_s);
    ASSERT_TRUE(waitFor([&] { return idle(meta.id); }, 60'000));
    EXPECT_EQ(error(meta.id), QString());
    EXPECT_EQ(progress, (std::vector<double>{0, 20.0 / 25, 1}));
    EXPECT_EQ(model->untranslatedCount(meta.id), 0);
}

TEST_F(AppModelTranslationTest, AFailedWriteOfTheFileIsReported)
{
    const SessionMeta meta = recording(25, u"en-US"_s);
    const QString file = path(u"translation.json"_s, meta.id);
    // After the first batch the file cannot be replaced any more (a folder stands in its place).
    QObject::connect(model.get(), &AppModel::revisionChanged, [&] {
        QFile::remove(file);
        QDir().mkpath(file + u"/blocked"_s);
    });
    model->translate(meta.id, u"es"_s);
    ASSERT_TRUE(waitFor([&] { return idle(meta.id); }, 60'000));
    EXPECT_TRUE(error(meta.id).contains(u"译文文件写不进去"_s)) << error(meta.id).toStdString();
    EXPECT_EQ(progress, (std::vector<double>{0, 20.0 / 25}));
    EXPECT_TRUE(appLogText().contains(u"saving translation failed: "_s));
}

TEST_F(AppModelTranslationTest, RemovingCancelsTheRunningJob)
{
    const SessionMeta meta = recording(45, u"en-US"_s);
    bool removed = false;
    QObject::connect(model.get(), &AppModel::revisionChanged, [&] {
        if (!removed) {
            removed = true;
            model->removeTranslation(meta.id);  // during the second batch
        }
    });
    model->translate(meta.id, u"es"_s);
    ASSERT_TRUE(waitFor([&] { return removed; }, 60'000));
    EXPECT_TRUE(idle(meta.id));
    EXPECT_FALSE(QFile::exists(path(u"translation.json"_s, meta.id)));
    waitUntil([] { return false; }, 1500ms);  // the second batch's answer comes and is dropped
    EXPECT_FALSE(QFile::exists(path(u"translation.json"_s, meta.id)));
    EXPECT_EQ(error(meta.id), QString());

    model->translate(meta.id, u"es"_s);  // a new job starts at once
    EXPECT_FALSE(idle(meta.id));
    ASSERT_TRUE(waitFor([&] { return idle(meta.id); }, 60'000));
    EXPECT_EQ(model->untranslatedCount(meta.id), 0);
}

TEST_F(AppModelTranslationTest, HandEditsAreGatedAndTranslatedAgain)
{
    const SessionMeta meta = recording(3, u"en-US"_s);
    model->translate(meta.id, u"es"_s);
    ASSERT_TRUE(waitFor([&] { return idle(meta.id); }, 60'000));
    ASSERT_EQ(model->untranslatedCount(meta.id), 0);
    const QString before = model->translation(meta.id)->paragraphs[1].text;

    // While recorded or while a summary is written, edits are ignored.
    SessionMeta current = meta;
    recorder->setCurrent(current);
    EXPECT_FALSE(model->canEditTranscript(meta.id));
    recorder->setCurrent(std::nullopt);
    model->setJob(meta.id, SummaryJob{u"正在总结…"_s, {}});
    EXPECT_FALSE(model->canEditTranscript(meta.id));
    model->editTranscript(meta.id, [](TranscriptEdits& e, const std::vector<TranscriptParagraph>& p) {
        e.setText(u"The dog sleeps."_s, p[1].start, p);
    });
    EXPECT_FALSE(QFile::exists(path(u"edits.json"_s, meta.id)));
    model->setJob(meta.id, std::nullopt);
    EXPECT_TRUE(model->canEditTranscript(meta.id));

    // A change that changes nothing writes, logs and raises nothing.
    const int raised = revisions;
    model->editTranscript(meta.id, [](TranscriptEdits&, const std::vector<TranscriptParagraph>&) {});
    EXPECT_EQ(revisions, raised);

    progress.clear();
    model->editTranscript(meta.id, [](TranscriptEdits& e, const std::vector<TranscriptParagraph>& p) {
        e.setText(u"The dog sleeps."_s, p[1].start, p);
    });
    EXPECT_TRUE(QFile::exists(path(u"edits.json"_s, meta.id)));
    EXPECT_GT(revisions, raised);
    EXPECT_TRUE(appLogText().contains(u"transcript "_s + meta.id + u": hand edits 0 → 1"_s));
    ASSERT_TRUE(waitFor([&] { return !progress.empty() && idle(meta.id); }, 60'000));
    EXPECT_EQ(progress, (std::vector<double>{0, 1}));  // the one edited paragraph
    auto t = model->translation(meta.id);
    EXPECT_EQ(t->paragraphs[1].source, u"The dog sleeps."_s);
    EXPECT_NE(t->paragraphs[1].text, before);

    // Removing every hand edit makes the original text pending again, and it is translated.
    model->setTranscriptEdits(meta.id, TranscriptEdits{});
    EXPECT_FALSE(QFile::exists(path(u"edits.json"_s, meta.id)));
    ASSERT_TRUE(waitFor([&] { return idle(meta.id) && model->untranslatedCount(meta.id) == 0; }, 60'000));
    EXPECT_EQ(model->translation(meta.id)->paragraphs[1].text, before);
}

TEST_F(AppModelTranslationTest, TheLocalModelWaitsOutARecording)
{
    const SessionMeta meta = recording(3, u"zh-CN"_s, {u"大家好"_s});
    writeFile(home.path(u"script.json"_s), R"({"reply": ["Hello everyone"]})");
    recorder->setPhase(Recorder::Phase::recording);  // another recording runs
    ASSERT_TRUE(waitFor([&] { return server->isHeld(); }));
    model->translate(meta.id, u"en"_s);
    waitUntil([] { return false; }, 300ms);  // many hold steps go by
    EXPECT_EQ(progress, std::vector<double>{0});
    EXPECT_FALSE(server->processId());

    recorder->setPhase(Recorder::Phase::idle);  // it ended: the translation goes on
    ASSERT_TRUE(waitFor([&] { return idle(meta.id); }, 60'000));
    EXPECT_EQ(progress, (std::vector<double>{0, 1}));
    EXPECT_EQ(model->translation(meta.id)->paragraphs.at(0).text, u"Hello everyone"_s);
    EXPECT_EQ(server->inFlight(), 0);  // every request released the server
}
