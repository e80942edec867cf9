#pragma once

// A recording's page over a temporary library, the central model with a
// language-model service on 127.0.0.1 and the desktop's notifications on a
// private bus (the summary tests' fixture), the report page written by the real
// exchange jobs, and three kinds of recording: one with everything (audio, a
// screen video, transcript, summary, report, slides and marks), one not yet
// transcribed, and one being transcribed (its job held until the test ends).

#include "SummaryFixture.h"

#include "app/model/AppModel.h"
#include "exchange/ExchangeJobs.h"
#include "library/SessionStore.h"
#include "report/Report.h"
#include "report/ReportCoding.h"
#include "services/AudioService.h"
#include "ui/session/ReportWebView.h"
#include "ui/session/SessionPane.h"

#include <QFile>
#include <QProcess>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <thread>

namespace sessiontest {

using namespace Qt::StringLiterals;

// Media files made by FFmpeg: a tone in an M4A, a test pattern in a QuickTime file.
inline bool runFFmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-y"_s} + arguments);
    return ffmpeg.waitForFinished(60'000) && ffmpeg.exitCode() == 0;
}
// Ten seconds of the tone are encoded and then repeated as they are: encoding the whole of a long
// tone took over a minute beside a machine loaded to several times its cores.
inline bool makeAudio(const QString& path, double seconds)
{
    const double encoded = std::min(seconds, 10.0);
    const QString tone = seconds > encoded ? path + u".tone.m4a"_s : path;
    bool made = runFFmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:sample_rate=48000:duration=%1"_s.arg(encoded),
                           u"-c:a"_s, u"aac"_s, tone});
    if (tone != path) {
        made = made && runFFmpeg({u"-stream_loop"_s, u"-1"_s, u"-i"_s, tone, u"-t"_s, QString::number(seconds),
                                  u"-c"_s, u"copy"_s, path});
        QFile::remove(tone);
    }
    return made;
}
inline bool makeVideo(const QString& path, double seconds)
{
    return runFFmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x180:rate=15:duration=%1"_s.arg(seconds), u"-c:v"_s,
                      u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s, path});
}

// A language suggestion for every transcript that holds English words.
class HintingSpeech : public SpeechService {
public:
    std::optional<QString> languageHint(const QString& locale, const QString& text, const std::optional<QString>&,
                                        const std::optional<QString>&) const override
    {
        if (locale != u"en-US"_s && text.contains(u"the "_s))
            return u"en-US"_s;
        return std::nullopt;
    }
    QSet<QString> installedLocales() const override { return {u"en-US"_s, u"zh-CN"_s}; }
};

// Sound that stays unreadable until the test lets it go: a transcription keeps running till then.
class HeldAudio : public AudioService {
public:
    QString readableCopy(const QString&) override
    {
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        throw std::runtime_error("released");
    }
    std::atomic<bool> released = false;
};

// The summary of the full recording: a title, a time in a line, a plain line, and canaries.
inline const QString fullSummary = u"# 增长课笔记\n\n## 一句话总结\n冷启动要先找到第一批用户。\n\n## 核心观点\n"
                                   u"- [00:01:10] **冷启动**：先做一百个真用户\n"
                                   u"- 留存比拉新重要，每周看一次留存曲线\n"
                                   u"- <img src=x onerror=alert(1)> 和 <b>x</b> 原样写出\n"
                                   u"- [不要点](javascript:alert(1)) 和 [本地文件](file:///etc/passwd)\n"_s;

inline const QStringList fullSentences = {
    u"大家好，今天讲增长，先说冷启动怎么做。"_s,
    u"冷启动的关键是先做一百个真用户，一个一个去找。"_s,
    u"留存比拉新重要，每周都要看一次留存曲线，看它是不是平了。"_s,
    u"最后留一点时间回答大家的问题。"_s,
};

// A report whose chapter holds a time link and whose lede a canary.
inline Report fullReport(const QString& summary, const std::vector<ReportCorrection>& corrections = {})
{
    Report r;
    r.navTitle = u"增长课"_s;
    r.title = u"增长课：先做一百个真用户"_s;
    r.lede = u"讲冷启动和留存。<img src=x onerror=alert(1)>"_s;
    ReportBlock points;
    points.kind = ReportBlock::Kind::points;
    points.title = u"冷启动"_s;
    points.items = {u"先做一百个真用户"_s, u"一个一个去找 <img src=x onerror=alert(1)> <b>x</b>"_s};
    ReportBlock quote;
    quote.kind = ReportBlock::Kind::quote;
    quote.text = u"留存比拉新重要"_s;
    quote.time = 70;
    r.chapters = {{u"s1"_s, u"冷启动"_s, u"冷启动怎么做"_s, 0, 600, u"先找第一批用户"_s, {points, quote}}};
    r.recordedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), QTimeZone::utc());
    r.duration = 1800;
    r.summaryDigest = contentDigest(summary);
    r.model = u"测试模型"_s;
    r.createdAt = QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    r.version = 2;
    if (!corrections.empty())
        r.corrections = corrections;
    return r;
}

}  // namespace sessiontest

using namespace Qt::StringLiterals;

class SessionFixture : public SummaryFixture {
protected:
    void SetUp() override
    {
        // The web engine's shared context, made aside from the application object's making on
        // (SessionPageTest.cpp), is handed to Qt before any window is made, as the app's start does.
        ReportWebView::useSharedContext();
        SummaryFixture::SetUp();
        services.exchange = std::make_shared<ExchangeJobs>();
        services.speech = std::make_shared<sessiontest::HintingSpeech>();
        services.audio = heldAudio;
    }
    void TearDown() override
    {
        heldAudio->released = true;
        if (model)
            waitFor([&] { return model->jobs().isEmpty(); }, 10'000);
        pages.clear();
        SummaryFixture::TearDown();
    }

    // A recording of 30 minutes with everything: audio (a real file of `mediaSeconds` when
    // `media`), a screen video, transcript, summary, report, three slides and two marks.
    SessionMeta full(bool media = false, const QString& title = u"<b>x</b> 增长课"_s, double mediaSeconds = 20)
    {
        using namespace sessiontest;
        SessionMeta meta = addRecording(1, title);
        meta.duration = 1800;
        library().save(meta);
        std::vector<TranscriptSegment> segments;
        for (int i = 0; i < 200; ++i)
            segments.push_back({i * 9.0, i * 9.0 + 6, fullSentences[i % fullSentences.size()]});
        library().saveTranscript(segments, meta.id);
        library().saveSummary(fullSummary, meta.id);
        library().saveReport(fullReport(fullSummary), meta.id);
        library().saveSlides({{30, u"slide-1.jpg"_s, u"冷启动"_s}, {300, u"slide-2.jpg"_s, {}},
                              {900, u"slide-3.jpg"_s, {}}},
                             meta.id);
        library().saveMarks({{65, u"记住这句"_s, MarkKind::quote}, {400, {}, std::nullopt}}, meta.id);
        if (media) {
            EXPECT_TRUE(sessiontest::makeAudio(library().audioURL(meta.id), mediaSeconds));
            EXPECT_TRUE(sessiontest::makeVideo(path(u"screen.mov"_s, meta.id), 20));
        } else {
            writeFile(library().audioURL(meta.id), "audio");
            writeFile(path(u"screen.mov"_s, meta.id), "video");
        }
        return meta;
    }

    // An in-person recording of ten minutes whose transcript was never made; its sound is there.
    SessionMeta untranscribed(const QString& title = u"周会"_s)
    {
        SessionMeta meta = addRecording(2, title);
        meta.kind = RecordingKind::inPerson;
        meta.needsTranscript = true;
        library().save(meta);
        writeFile(library().audioURL(meta.id), "audio");
        return meta;
    }

    // Like the one above, with its transcription running (held until the test ends).
    SessionMeta transcribing(AppModel& m)
    {
        SessionMeta meta = untranscribed(u"正在转写的课"_s);
        writeFile(library().rawAudioURL(meta.id), QByteArray(32'000, '\0'));
        m.reloadSessions();
        m.startTranscription(meta.id);
        EXPECT_TRUE(m.jobs().contains(meta.id));
        return meta;
    }

    // The page of a listed recording, with the main window's hooks recorded.
    SessionPane& page(const SessionMeta& meta)
    {
        AppModel& m = model ? *model : make();
        m.reloadSessions();
        const auto& sessions = m.sessions();
        const auto it = std::find_if(sessions.begin(), sessions.end(), [&](const SessionMeta& s) { return s.id == meta.id; });
        EXPECT_NE(it, sessions.end());
        SessionPaneHooks hooks;
        hooks.openLink = [this](const QString& link) {
            handedOn.append(link);
            return true;
        };
        hooks.seriesMenu = [](const SessionMeta&) { return QVariantMap{{u"label"_s, u"加入系列"_s}}; };
        hooks.newSeries = [this](const QString& id) { newSeriesAsked.append(id); };
        hooks.sharing = sharing;
        hooks.ask = ask;
        hooks.outline = outline;
        pages.push_back(std::make_unique<SessionPane>(m, it == sessions.end() ? meta : *it, std::move(hooks)));
        settle();
        return *pages.back();
    }

    std::shared_ptr<sessiontest::HeldAudio> heldAudio = std::make_shared<sessiontest::HeldAudio>();
    std::vector<std::unique_ptr<SessionPane>> pages;
    QStringList handedOn;       // links the page handed to the window
    QStringList newSeriesAsked;
    // What the next pages are lent for sharing and for their questions.
    ShareCenter* sharing = nullptr;
    OutlineSheet* outline = nullptr;
    std::function<void(const QString&, const QString&, const QStringList&, std::function<void(int)>)> ask;
};
