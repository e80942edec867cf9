/*
 * Sets up a recorder with its sound daemon, notification bus and library, and turns its
 * asynchronous work into blocking steps. Each new recorder appends the sessions it finishes to one
 * shared list, and the stop helpers compare that list's size before and after to see whether a
 * session arrived. Waits serve Qt events, so the recorder keeps working during them.
 */
#include "RecorderFixture.h"

#include "support/Need.h"

#include <QRegularExpression>
#include <QtCore/qtestsupport_core.h>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

bool waitFor(const std::function<bool()>& done, int milliseconds) { return QTest::qWaitFor(done, milliseconds); }

namespace {

QStringList words(const QString& text)
{
    // An apostrophe stays inside a word ("o'clock" is one), while digits and non-Latin letters
    // only separate, so Chinese text yields no words.
    return text.toLower().split(QRegularExpression(u"[^a-z']+"_s), Qt::SkipEmptyParts);
}

}  // namespace

double wordRecall(const QString& reference, const QString& heard)
{
    const QStringList said = words(reference);
    const QStringList got = words(heard);
    if (said.isEmpty())
        return 0;
    qsizetype found = 0;
    // A repeated reference word counts each time: "the cat the dog" against "the" gives 2 of 4,
    // 0.5. Extra heard words cost nothing.
    for (const QString& word : said)
        found += got.contains(word) ? 1 : 0;
    return double(found) / double(said.size());
}

QString joinedText(const std::vector<TranscriptSegment>& segments)
{
    QStringList parts;
    for (const auto& s : segments)
        parts << s.text;
    return parts.join(u' ');
}

void RecorderTest::SetUp()
{
    ORLATCH_NEED(SoundDaemon::available() && speechToolsAvailable(), "pulseaudio, pulseaudio-utils, espeak-ng and sox");
    daemon = std::make_unique<SoundDaemon>();
    // A fatal failure inside the helper would return only from the helper; this ends SetUp too,
    // before the connection is dereferenced.
    ASSERT_NO_FATAL_FAILURE(startNotifications());
    desktop = std::make_unique<DesktopNotifications>(*connection);
    notifier = std::make_unique<Notifier>(*desktop);
    useLibrary(home.path(u"library/Sessions"_s));
}

void RecorderTest::TearDown()
{
    // Users go before what they were built on: recorder, store and notifier, desktop, then the
    // bus.
    recorder.reset();
    store.reset();
    notifier.reset();
    desktop.reset();
    stopNotifications();
    daemon.reset();
}

void RecorderTest::useLibrary(const QString& root)
{
    // The assignment below destroys the old store, so the recorder built on it must go first.
    recorder.reset();
    store = std::make_unique<SessionStore>(root);
    recorder = std::make_unique<RecordingController>(*store, *notifier);
    QObject::connect(recorder.get(), &Recorder::finished, [this](const SessionMeta& meta) { finished.push_back(meta); });
}

bool RecorderTest::begin(RecordingKind kind, bool includesMic, const QString& locale, ScreenMode screen)
{
    QCoro::waitFor(recorder->start(kind, includesMic, std::nullopt, screen, locale, std::nullopt));
    return recorder->phase() == Recorder::Phase::recording;
}

std::optional<double> RecorderTest::videoBegins()
{
    std::optional<double> offset;
    const bool began = waitFor([&] {
        offset = recorder->current() ? recorder->current()->videoOffset : std::nullopt;
        return offset.has_value();
    }, 60'000);
    // Not fatal: after a minute without a picture the caller still gets nullopt.
    EXPECT_TRUE(began) << "the video's first picture";
    return offset;
}

std::optional<SessionMeta> RecorderTest::end()
{
    const size_t before = finished.size();
    QCoro::waitFor(recorder->stop());
    if (finished.size() != before + 1)
        return std::nullopt;
    return finished.back();
}

std::optional<SessionMeta> RecorderTest::waitForAutomaticStop(int milliseconds)
{
    const size_t before = finished.size();
    // A session finished before this call does not count.
    if (!waitFor([&] { return finished.size() > before && recorder->phase() == Recorder::Phase::idle; }, milliseconds))
        return std::nullopt;
    return finished.back();
}

QProcess* RecorderTest::play(const Speech& speech, const QString& sink)
{
    return daemon->play(speech.wav, sink, u"player"_s);
}

bool RecorderTest::unloadMicrophone()
{
    const auto modules = daemon->pactl({u"list"_s, u"short"_s, u"modules"_s});
    if (!modules)
        return false;
    for (const QString& line : modules->split(u'\n')) {
        // Fields are tab-separated with the module's index first, which is what unload-module
        // takes.
        if (line.contains(u"module-remap-source"_s) && line.contains(u"source_name=virt_mic"_s))
            return daemon->pactl({u"unload-module"_s, line.section(u'\t', 0, 0)}).has_value();
    }
    return false;
}

bool RecorderTest::loadMicrophone()
{
    // The microphone's master is the monitor of mic_feed, so whatever is played to that sink is
    // heard as virt_mic.
    return daemon->pactl({u"load-module"_s, u"module-remap-source"_s, u"master=mic_feed.monitor"_s,
                          u"source_name=virt_mic"_s})
           && daemon->pactl({u"set-default-source"_s, u"virt_mic"_s});
}

QStringList RecorderTest::noticeTitles() const
{
    QStringList titles;
    for (const auto& call : server->calls())
        titles << call.summary;
    return titles;
}
