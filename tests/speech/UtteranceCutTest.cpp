#include "platform/audio/SpeechSamples.h"
#include "platform/speech/PocketSphinxAnalyzer.h"
#include "platform/speech/PocketSphinxModels.h"
#include "speech/Recognizer.h"
#include "speech/SpeechFixtures.h"

#include "support/Need.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Said without a comma or full stop, espeak-ng leaves no pause long enough to
// end an utterance: about 27 s of steady speech.
const QString steadyText =
    u"the old man walked slowly along the river bank while the children played in the warm afternoon light "
    "and their mothers talked about the market and the weather and the long winter that was coming soon to the "
    "little town where they had lived for many years and every morning the baker opened his shop before the sun "
    "came up so that the workers could buy fresh bread on their way to the mill where they spent the whole day "
    "making cloth for the merchants who sailed across the sea to sell it in distant cities full of noise and "
    "color and strange music"_s;

// The final results of the samples fed in pieces of `piece` samples (the
// recorder's tenth of a second: 1600), or, with `whole`, read as one sequence
// in blocks of that size as a file is.
std::vector<SpeechResult> finalResults(const std::vector<qint16>& samples, double longestUtterance,
                                       size_t piece = 1600, bool live = true, bool whole = false)
{
    std::mutex lock;
    std::vector<SpeechResult> out;
    SpeechAnalyzer::Delivery delivery{
        .result =
            [&](const SpeechResult& result) {
                std::lock_guard guard(lock);
                if (result.isFinal)
                    out.push_back(result);
            },
        .ended = {},
    };
    PocketSphinxAnalyzer analyzer(PocketSphinxModels::systemRoot(), PocketSphinxModels::forLocale(u"en-US"_s),
                                  Recognizer::make(u"en-US"_s, live), std::move(delivery), longestUtterance);
    analyzer.start();
    if (whole) {
        size_t at = 0;
        analyzer.analyzeSequence([&] {
            const size_t n = std::min(piece, samples.size() - at);
            std::vector<qint16> block(samples.begin() + qsizetype(at), samples.begin() + qsizetype(at + n));
            at += n;
            return block;
        });
    } else {
        for (size_t at = 0; at < samples.size(); at += piece)
            analyzer.feed(samples.data() + at, qsizetype(std::min(piece, samples.size() - at)));
    }
    analyzer.finish();
    std::lock_guard guard(lock);
    return out;
}

std::vector<SpeechRun> timedWords(const std::vector<SpeechResult>& results)
{
    std::vector<SpeechRun> out;
    for (const SpeechResult& r : results)
        for (const SpeechRun& run : r.runs)
            if (run.start && run.end)
                out.push_back({run.text.trimmed(), run.start, run.end});
    return out;
}

// Each result on a line: its span, then every word with its times.
std::string described(const std::vector<SpeechResult>& results)
{
    QString out;
    for (const SpeechResult& r : results) {
        out += u"%1+%2:"_s.arg(r.start).arg(r.duration);
        for (const SpeechRun& w : r.runs)
            out += u" %1 %2-%3"_s.arg(w.text.trimmed()).arg(w.start.value_or(-1)).arg(w.end.value_or(-1));
        out += u'\n';
    }
    return out.toStdString();
}

// The words whose middle lies between `from` and `to` seconds.
QStringList wordsBetween(const std::vector<SpeechRun>& words, double from, double to)
{
    QStringList out;
    for (const SpeechRun& w : words)
        if (const double middle = (*w.start + *w.end) / 2; middle >= from && middle < to)
            out << w.text;
    return out;
}

// The boundary between two words nearest `t` where both words last at least
// 0.15 s: a word heard a few frames earlier or later stays on its side.
double boundaryNear(const std::vector<SpeechRun>& words, double t)
{
    double best = t;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const SpeechRun& a = words[i];
        const SpeechRun& b = words[i + 1];
        if (*a.end - *a.start < 0.15 || *b.end - *b.start < 0.15)
            continue;
        const double at = (*a.end + *b.start) / 2;
        if (std::abs(at - t) < std::abs(best - t) || best == t)
            best = at;
    }
    return best;
}

// Root mean square of the sound from `from` to `to` seconds.
double loudness(const std::vector<qint16>& samples, double from, double to)
{
    const auto first = size_t(std::max(0.0, from) * 16000);
    const auto last = std::min(samples.size(), size_t(std::max(0.0, to) * 16000));
    if (last <= first)
        return 0;
    double sum = 0;
    for (size_t i = first; i < last; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(last - first));
}

// The quietest 50 ms that begins between `from` and `to`.
double quietestBetween(const std::vector<qint16>& samples, double from, double to)
{
    double quietest = loudness(samples, from, from + 0.05);
    for (double t = from; t <= to; t += 0.01)
        quietest = std::min(quietest, loudness(samples, t, t + 0.05));
    return quietest;
}

}  // namespace

TEST(UtteranceCutTest, SteadySpeechIsCutBetweenWordsWithNoWordLostOrDoubled)
{
    ORLATCH_NEED(usEnglishModelInstalled(), "pocketsphinx-en-us");
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    TempHome home;
    const Speech speech = makeSpeech(home.path(), u"steady"_s, steadyText);
    ASSERT_GT(speech.seconds(), 25.0);

    const std::vector<SpeechResult> whole = finalResults(speech.samples, 60);
    const std::vector<SpeechResult> cut = finalResults(speech.samples, 20);
    ASSERT_EQ(whole.size(), 1u) << "the sound has no pause";
    ASSERT_EQ(cut.size(), 2u) << "one cut near 20 s";

    // Where the first utterance's words end and the second's begin there is a
    // gap between words: far quieter than the speech around it.
    const SpeechRun& lastBefore = cut[0].runs.back();
    const SpeechRun& firstAfter = cut[1].runs.front();
    ASSERT_TRUE(lastBefore.end && firstAfter.start);
    EXPECT_LE(*lastBefore.end, *firstAfter.start + 0.01) << "the utterances overlap";
    EXPECT_GT(*lastBefore.end, 17.0);
    EXPECT_LT(*firstAfter.start, 21.5);
    const double speechLoudness = loudness(speech.samples, *lastBefore.end - 2, *firstAfter.start + 2);
    const double atCut = quietestBetween(speech.samples, *lastBefore.end - 0.03, *firstAfter.start - 0.02);
    EXPECT_LT(atCut, speechLoudness / 10) << "cut at " << *lastBefore.end << "–" << *firstAfter.start;

    // The words on either side of the cut are those of the sound heard whole:
    // none lost with the sound before or after it, none heard twice. The
    // recogniser may hear a word at the seam a little differently, so the
    // count is compared, not the spelling.
    const double at = (*lastBefore.end + *firstAfter.start) / 2;
    const std::vector<SpeechRun> wholeWords = timedWords(whole);
    const double from = boundaryNear(wholeWords, at - 3);
    const double to = boundaryNear(wholeWords, at + 3);
    const QStringList aroundWhole = wordsBetween(wholeWords, from, to);
    const QStringList aroundCut = wordsBetween(timedWords(cut), from, to);
    EXPECT_LE(std::abs(aroundCut.size() - aroundWhole.size()), 1)
        << "whole: " << aroundWhole.join(u' ').toStdString() << "\ncut:   " << aroundCut.join(u' ').toStdString();
    // The sound after the cut is on the same time line: nothing dropped or fed again.
    const SpeechRun& lastWhole = whole.back().runs.back();
    const SpeechRun& lastCut = cut.back().runs.back();
    EXPECT_NEAR(*lastCut.end, *lastWhole.end, 0.15);
}

// Where an utterance ends is the voice detector's verdict on the sound; the
// sound must reach it the same way however it was delivered: in the recorder's
// tenths, in a file decoder's 1024-sample frames or in odd pieces.
TEST(UtteranceCutTest, TheSameSoundInAnyPiecesGivesTheSameResults)
{
    ORLATCH_NEED(usEnglishModelInstalled(), "pocketsphinx-en-us");
    const std::vector<Utterance> utterances = librivox();
    ASSERT_EQ(utterances.size(), 5u) << "needs pocketsphinx-testdata";
    std::vector<qint16> samples;  // the last three, about 17 s
    for (size_t i = 2; i < utterances.size(); ++i) {
        samples.insert(samples.end(), utterances[i].samples.begin(), utterances[i].samples.end());
        const auto pause = silence(0.5);
        samples.insert(samples.end(), pause.begin(), pause.end());
    }

    const std::vector<SpeechResult> tenths = finalResults(samples, 20);
    ASSERT_GE(tenths.size(), 3u);
    const struct {
        size_t piece;
        bool whole;
    } deliveries[] = {{1024, false}, {4099, false}, {1024, true}};
    for (const auto& d : deliveries) {
        SCOPED_TRACE(testing::Message() << d.piece << (d.whole ? " read as a file" : " fed live"));
        EXPECT_EQ(described(finalResults(samples, 20, d.piece, !d.whole, d.whole)), described(tenths));
    }
}
