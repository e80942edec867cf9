#include "ModelFixture.h"

#include "base/Settings.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/LinkImport.h"
#include "library/SessionStore.h"
#include "platform/audio/SpeechSamples.h"
#include "services/RecordingPrefs.h"
#include "support/Await.h"
#include "support/HttpPeer.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Imports through the real chain: ffmpeg makes the files from espeak-ng speech,
// PocketSphinx transcribes them.
class ImportWorkerTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The user's answer to the question before the link downloader is first fetched.
        services.exchange = std::make_shared<ExchangeJobs>(
            nullptr, [this](QString title, QString text, QString yes, QString no) -> QCoro::Task<bool> {
                questions.append(QStringList{title, text, yes, no});
                co_return agrees;
            });
        for (const QString& key : {RecordingPrefs::Keys::captureSlides, RecordingPrefs::Keys::findSpeakers,
                                   RecordingPrefs::Keys::autoSummarize, RecordingPrefs::Keys::autoClean})
            Settings::standard().set(key, false);
        Settings::standard().set(RecordingPrefs::Keys::locale, u"en-US"_s);
        make();
    }

    QString convert(const QString& wav, const QString& name, const QStringList& codec, bool picture)
    {
        const QString out = home.path(name);
        QStringList args{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-i"_s, wav};
        if (picture)
            args << u"-f"_s << u"lavfi"_s << u"-i"_s
                 << u"testsrc=size=160x120:rate=10:duration=%1"_s.arg(QFileInfo(wav).size() / 32000.0);
        args << codec << out;
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, args);
        EXPECT_TRUE(ffmpeg.waitForFinished(60'000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return out;
    }
    QList<QUrl> files(const Speech& speech)
    {
        return {QUrl::fromLocalFile(speech.wav),
                QUrl::fromLocalFile(convert(speech.wav, u"talk.mp3"_s, {}, false)),
                QUrl::fromLocalFile(convert(speech.wav, u"talk.m4a"_s, {u"-c:a"_s, u"aac"_s}, false)),
                QUrl::fromLocalFile(convert(speech.wav, u"talk.mkv"_s,
                                            {u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s},
                                            true)),
                QUrl::fromLocalFile(convert(speech.wav, u"talk.webm"_s,
                                            {u"-c:v"_s, u"libvpx-vp9"_s, u"-c:a"_s, u"libopus"_s}, true))};
    }

    bool agrees = true;
    QList<QStringList> questions;
};

TEST_F(ImportWorkerTest, FilesOfEveryKindBecomeTranscribedRecordings)
{
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    const QString said = u"thank you all for coming today. let us begin with a short review of last week"_s;
    const Speech speech = makeSpeech(home.path(), u"lecture"_s, said);
    const QList<QUrl> urls = files(speech);
    std::vector<ImportItem::Stage::Kind> stages;
    QObject::connect(model.get(), &AppModel::importsChanged, [&] {
        for (const ImportItem& i : model->imports().items)
            if (stages.empty() || stages.back() != i.stage.kind)
                stages.push_back(i.stage.kind);
    });
    model->enqueueImports(urls, false);
    ASSERT_EQ(model->imports().items.size(), 5u);
    ASSERT_TRUE(waitFor([&] { return model->imports().items.empty() && !model->importWorker(); }, 240'000));

    const std::vector<SessionMeta> all = library().all();
    ASSERT_EQ(all.size(), 5u);
    for (const SessionMeta& meta : all) {
        SCOPED_TRACE(meta.title.toStdString());
        EXPECT_EQ(meta.state, SessionMeta::State::ready);
        EXPECT_NEAR(meta.duration, speech.seconds(), 0.5);
        EXPECT_TRUE(QFile::exists(library().audioURL(meta.id)));
        EXPECT_FALSE(QFile::exists(library().rawAudioURL(meta.id)));
        QString text;
        for (const TranscriptParagraph& p : model->readableParagraphs(meta.id))
            text += p.text + u' ';
        // Synthetic speech is heard roughly; that words come through at all is what counts here.
        EXPECT_GE(text.split(u' ', Qt::SkipEmptyParts).size(), 4) << text.toStdString();
        EXPECT_FALSE(model->summaryErrors().contains(meta.id));
        const bool video = meta.videoOffset.has_value();
        EXPECT_EQ(video, QFile::exists(library().newVideoURL(meta)));
    }
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const SessionMeta& m) { return m.videoOffset.has_value(); }), 2);
    // Each entry went copying → transcribing before it left the queue.
    EXPECT_NE(std::find(stages.begin(), stages.end(), ImportItem::Stage::Kind::copying), stages.end());
    EXPECT_NE(std::find(stages.begin(), stages.end(), ImportItem::Stage::Kind::transcribing), stages.end());
}

TEST_F(ImportWorkerTest, SilenceGivesAnEmptyTranscriptAndANote)
{
    const QString silent = home.path(u"quiet.wav"_s);
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                               u"anullsrc=r=16000:cl=mono"_s, u"-t"_s, u"3"_s, silent});
    ASSERT_TRUE(ffmpeg.waitForFinished(60'000));
    model->enqueueImports({QUrl::fromLocalFile(silent)}, false);
    ASSERT_TRUE(waitFor([&] { return model->imports().items.empty() && !model->importWorker(); }, 120'000));
    ASSERT_EQ(library().all().size(), 1u);
    const SessionMeta meta = library().all().front();
    EXPECT_EQ(meta.state, SessionMeta::State::ready);
    EXPECT_TRUE(model->readableParagraphs(meta.id).empty());
    EXPECT_TRUE(model->summaryErrors().value(meta.id).startsWith(u"这个文件没有识别出文字。如果讲的不是「"_s))
        << model->summaryErrors().value(meta.id).toStdString();
}

TEST_F(ImportWorkerTest, CancelAndDismiss)
{
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    const Speech speech = makeSpeech(home.path(), u"lecture"_s, u"thank you all for coming today"_s);
    const QString broken = home.path(u"broken.mp3"_s);
    writeFile(broken, "not sound");
    model->enqueueImports({QUrl::fromLocalFile(broken), QUrl::fromLocalFile(speech.wav), QUrl::fromLocalFile(speech.wav)},
                          false);
    const QUuid failed = model->imports().items[0].id;
    const QUuid running = model->imports().items[1].id;
    const QUuid queued = model->imports().items[2].id;

    ASSERT_TRUE(waitFor([&] {
        const auto item = model->imports().item(running);
        return item && item->sessionID;
    }, 60'000));
    const QString made = *model->imports().item(running)->sessionID;
    model->cancelImport(queued);   // waiting: only removed
    model->cancelImport(running);  // running: stopped, its recording in the Trash
    EXPECT_FALSE(library().meta(made));
    ASSERT_TRUE(waitFor([&] { return !model->importWorker(); }, 60'000));

    ASSERT_EQ(model->imports().items.size(), 1u);
    const ImportItem left = model->imports().items[0];
    EXPECT_EQ(left.id, failed);
    EXPECT_TRUE(left.isFailed());
    EXPECT_FALSE(left.stage.message.isEmpty());
    EXPECT_TRUE(library().all().empty());
    model->dismissImport(failed);
    EXPECT_TRUE(model->imports().items.empty());
}

// A stand-in downloader served with its checksum list by a peer on 127.0.0.1: it
// "downloads" the file named by STANDIN_SOURCE and notes that it ran; STANDIN_MODE
// makes its first run fail (failfirst) or makes it wait (hang).
const QByteArray standinDownloader = R"(#!/bin/sh
touch "$STANDIN_RAN"
out=""
while [ $# -gt 0 ]; do
  case "$1" in -o) out="$2"; shift;; --) shift; break;; esac
  shift
done
folder=$(dirname "$out")
echo "[download]  50.0% of 1.00MiB"
case "$STANDIN_MODE" in
  failfirst) if [ ! -f "$STANDIN_FAILED" ]; then touch "$STANDIN_FAILED"; echo "ERROR: Unable to download webpage" >&2; exit 1; fi;;
  hang) sleep 30;;
esac
cp "$STANDIN_SOURCE" "$folder/Weekly review.wav"
echo "$folder/Weekly review.wav"
)";

class LinkImportWorkerTest : public ImportWorkerTest {
protected:
    void SetUp() override
    {
        ImportWorkerTest::SetUp();
        previousRelease = LinkImport::releaseFolder();
        LinkImport::releaseFolder() = peer.base() + u"/dl/"_s;
        ORLATCH_NEED(!QFileInfo::exists(u"/usr/local/bin/yt-dlp"_s) && !QFileInfo::exists(u"/usr/bin/yt-dlp"_s),
                     "no yt-dlp installed on this machine (the worker would prefer it)");
        sums = QCryptographicHash::hash(standinDownloader, QCryptographicHash::Sha256).toHex() + "  yt-dlp_linux\n";
    }
    void TearDown() override
    {
        LinkImport::releaseFolder() = previousRelease;
        ImportWorkerTest::TearDown();
    }

    QByteArray sums;
    QString previousRelease;
    HttpPeer peer{[this](const HttpRequest& r) {
        if (r.path == "/dl/SHA2-256SUMS")
            return HttpReply::text(200, sums, "text/plain");
        if (r.path == "/dl/yt-dlp_linux")
            return HttpReply::text(200, standinDownloader, "application/octet-stream");
        return HttpReply::text(404, "");
    }};
    ScopedEnv ran{"STANDIN_RAN", home.path(u"ran"_s).toUtf8()};

    // The program's own copy, installed from the peer and made older than 3 days.
    void installOldCopy()
    {
        const QString tool = await(LinkImport::installTool());
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-259'300), QFileDevice::FileModificationTime));
        ASSERT_TRUE(LinkImport::isOutdated(tool));
    }
    int downloaderFetches() const
    {
        return int(std::count_if(peer.requests().begin(), peer.requests().end(),
                                 [](const HttpRequest& r) { return r.path == "/dl/yt-dlp_linux"; }));
    }
    // Each stage the queue's entries pass through, into `seen`.
    void watchStages()
    {
        QObject::connect(model.get(), &AppModel::importsChanged, [this] {
            for (const ImportItem& i : model->imports().items)
                if (seen.empty() || seen.back() != i.stage.kind)
                    seen.push_back(i.stage.kind);
        });
    }
    std::vector<ImportItem::Stage::Kind> seen;
};

TEST_F(LinkImportWorkerTest, ALinkIsFetchedWithAFreshDownloaderAndTranscribed)
{
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    const Speech speech = makeSpeech(home.path(), u"lecture"_s, u"thank you all for coming today"_s);
    const ScopedEnv source("STANDIN_SOURCE", speech.wav.toUtf8());
    std::vector<ImportItem::Stage::Kind> stages;
    QStringList names;
    QObject::connect(model.get(), &AppModel::importsChanged, [&] {
        for (const ImportItem& i : model->imports().items) {
            if (stages.empty() || stages.back() != i.stage.kind)
                stages.push_back(i.stage.kind);
            if (names.isEmpty() || names.back() != i.name)
                names.append(i.name);
        }
    });
    model->enqueueLinks({QUrl(u"https://v.test/watch?v=1"_s)});
    ASSERT_TRUE(waitFor([&] { return model->imports().items.empty() && !model->importWorker(); }, 120'000));

    EXPECT_TRUE(QFile::exists(home.path(u"ran"_s)));
    EXPECT_TRUE(LinkImport::ownToolIsSound());
    ASSERT_EQ(library().all().size(), 1u);
    const SessionMeta meta = library().all().front();
    EXPECT_EQ(meta.title, u"Weekly review"_s);
    EXPECT_EQ(meta.state, SessionMeta::State::ready);
    EXPECT_TRUE(QFile::exists(library().audioURL(meta.id)));
    EXPECT_FALSE(model->readableParagraphs(meta.id).empty());
    EXPECT_EQ(names.front(), u"watch?v=1"_s);
    EXPECT_TRUE(names.contains(u"Weekly review"_s));
    using K = ImportItem::Stage::Kind;
    const std::vector<K> expected{K::queued, K::gettingTool, K::downloading, K::copying, K::transcribing};
    EXPECT_EQ(stages, expected);
    ASSERT_EQ(questions.size(), 1) << "asked once, before the download";
    EXPECT_TRUE(questions[0][1].contains(u"yt-dlp"_s)) << questions[0][1].toStdString();
}

TEST_F(LinkImportWorkerTest, TheDownloaderIsFetchedOnlyWhenTheUserAgrees)
{
    // Declined: nothing is fetched, and the entry says why it was not imported.
    agrees = false;
    model->enqueueLinks({QUrl(u"https://v.test/watch?v=4"_s)});
    ASSERT_TRUE(waitFor([&] { return !model->importWorker(); }, 60'000));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(downloaderFetches(), 0);
    EXPECT_FALSE(QFile::exists(LinkImport::ownTool()));
    ASSERT_EQ(model->imports().items.size(), 1u);
    const ImportItem declined = model->imports().items.front();
    EXPECT_TRUE(declined.isFailed());
    EXPECT_EQ(declined.stage.message, u"没有下载链接导入要用的工具 yt-dlp，这个链接没有导入。"_s);
    model->dismissImport(declined.id);

    // Agreed: fetched once; with the copy in place, later links ask no more.
    agrees = true;
    for (const QString& link : {u"https://v.test/watch?v=5"_s, u"https://v.test/watch?v=6"_s}) {
        model->enqueueLinks({QUrl(link)});
        ASSERT_TRUE(waitFor([&] { return QFile::exists(home.path(u"ran"_s)) && !model->importWorker(); }, 60'000));
    }
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(downloaderFetches(), 1);
    EXPECT_TRUE(LinkImport::ownToolIsSound());
}

TEST_F(LinkImportWorkerTest, AWrongChecksumIsRefusedAndNothingRuns)
{
    sums = QByteArray(64, 'b') + "  yt-dlp_linux\n";
    model->enqueueLinks({QUrl(u"https://v.test/watch?v=1"_s)});
    ASSERT_TRUE(waitFor([&] { return !model->importWorker(); }, 60'000));
    ASSERT_EQ(model->imports().items.size(), 1u);
    const ImportItem item = model->imports().items.front();
    EXPECT_TRUE(item.isFailed());
    EXPECT_EQ(item.stage.message, u"没能下载链接导入要用的工具 yt-dlp（校验码不对）。检查一下网络再试。"_s);
    EXPECT_FALSE(QFile::exists(LinkImport::ownTool()));
    EXPECT_FALSE(QFile::exists(home.path(u"ran"_s)));
    EXPECT_TRUE(library().all().empty());
}

// A recording that cannot be transcribed keeps its sound but is never marked ready.
TEST_F(ImportWorkerTest, AnImportThatCannotBeTranscribedIsNotReady)
{
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    const Speech speech = makeSpeech(home.path(), u"lecture"_s, u"thank you all for coming today"_s);
    Settings::standard().set(RecordingPrefs::Keys::locale, u"zh-CN"_s);
    model->enqueueImports({QUrl::fromLocalFile(speech.wav)}, false);
    ASSERT_TRUE(waitFor([&] { return !model->importWorker(); }, 60'000));
    ASSERT_EQ(model->imports().items.size(), 1u);
    const ImportItem item = model->imports().items.front();
    EXPECT_TRUE(item.isFailed());
    EXPECT_TRUE(item.stage.message.startsWith(u"导入没有完成："_s)) << item.stage.message.toStdString();
    ASSERT_EQ(library().all().size(), 1u);
    const SessionMeta meta = library().all().front();
    EXPECT_NE(meta.state, SessionMeta::State::ready);
    EXPECT_TRUE(QFile::exists(library().audioURL(meta.id)));
    EXPECT_EQ(model->summaryErrors().value(meta.id), item.stage.message);
}

TEST_F(LinkImportWorkerTest, AnOldDownloaderThatFailsIsInstalledAfreshAndTriedOnceMore)
{
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    const Speech speech = makeSpeech(home.path(), u"lecture"_s, u"thank you all for coming today"_s);
    const ScopedEnv source("STANDIN_SOURCE", speech.wav.toUtf8());
    const ScopedEnv mode("STANDIN_MODE", "failfirst");
    const ScopedEnv failed("STANDIN_FAILED", home.path(u"failed"_s).toUtf8());
    installOldCopy();
    watchStages();
    model->enqueueLinks({QUrl(u"https://v.test/watch?v=2"_s)});
    ASSERT_TRUE(waitFor([&] { return model->imports().items.empty() && !model->importWorker(); }, 120'000));
    EXPECT_EQ(library().all().size(), 1u);
    EXPECT_EQ(downloaderFetches(), 2);
    EXPECT_FALSE(LinkImport::isOutdated(LinkImport::ownTool()));
    using K = ImportItem::Stage::Kind;
    const std::vector<K> expected{K::queued, K::downloading, K::gettingTool, K::downloading, K::copying, K::transcribing};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(questions.isEmpty()) << "the user agreed to the copy it replaces";
}

TEST_F(LinkImportWorkerTest, ACancelledDownloadIsNeitherRetriedNorReported)
{
    const ScopedEnv mode("STANDIN_MODE", "hang");
    installOldCopy();
    watchStages();
    model->enqueueLinks({QUrl(u"https://v.test/watch?v=3"_s)});
    const QUuid id = model->imports().items.front().id;
    ASSERT_TRUE(waitFor([&] { return QFile::exists(home.path(u"ran"_s)); }, 30'000));
    model->cancelImport(id);
    ASSERT_TRUE(waitFor([&] { return !model->importWorker(); }, 30'000));
    EXPECT_TRUE(model->imports().items.empty());
    EXPECT_TRUE(library().all().empty());
    EXPECT_EQ(downloaderFetches(), 1) << "the old copy is not replaced after a cancel";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), ImportItem::Stage::Kind::gettingTool), 0);
}

}  // namespace
