#include "aitools/Speakers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Level samples every 0.1 s over [from, to) at the given levels.
void levels(std::vector<VoiceLevel>& out, double from, double to, float mic, float system)
{
    for (double t = from; t < to - 1e-9; t += 0.1)
        out.push_back({t, mic, system});
}

} // namespace

// The person at the microphone: most of their speech heard through it, at least
// 10 s of it, and nobody else close.
TEST(SpeakersTest, MicSpeakerNeedsTenSecondsAndAClearLead)
{
    const struct {
        const char* what;
        double aSeconds;        // A speaks from 0, then B for 10 s
        double micSeconds;      // of A's speech, the first part through the microphone
        double otherMicSeconds; // of B's
        float mic;
        float system;
        std::optional<QString> expected;
    } cases[] = {
        {"ratio 0.6, 10 s", 16.5, 10, 0, 0.2f, 0.01f, u"A"_s},
        {"ratio 0.6, 9.9 s", 16.5, 9.9, 0, 0.2f, 0.01f, std::nullopt},
        {"another at 0.35", 16, 16, 3.5, 0.2f, 0.01f, std::nullopt},
        {"another at 0.3", 16, 16, 3, 0.2f, 0.01f, u"A"_s},
        {"mic exactly 0.005", 16, 16, 0, 0.005f, 0.0f, std::nullopt},
        {"mic exactly twice the system", 16, 16, 0, 0.2f, 0.1f, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double a = c.aSeconds;
        std::vector<SpeakerTurn> turns{{0, a, u"A"_s}, {a, a + 10, u"B"_s}};
        std::vector<VoiceLevel> samples;
        levels(samples, 0, c.micSeconds, c.mic, c.system);
        levels(samples, c.micSeconds, a, 0.001f, 0.2f);
        levels(samples, a, a + c.otherMicSeconds, c.mic, c.system);
        levels(samples, a + c.otherMicSeconds, a + 10, 0.001f, 0.2f);
        EXPECT_EQ(Speakers::micSpeaker(turns, samples), c.expected);
    }
    EXPECT_EQ(Speakers::micSpeaker({{0, 20, u"A"_s}}, {{0, 0.2f, 0}}), std::nullopt); // one sample
}

TEST(SpeakersTest, EditsRenameMergeAndMoveParagraphs)
{
    SpeakerFile file({{0, 5, u"P1"_s}, {5, 9, u"S2"_s}});
    file.extra = {u"P2"_s};
    EXPECT_EQ(Speakers::assignParagraph(65, std::nullopt, file), u"P3"_s);
    EXPECT_EQ(file.extra, (QStringList{u"P2"_s, u"P3"_s}));
    EXPECT_EQ(file.fixes.value(u"00:01:05"_s), u"P3"_s);
    EXPECT_EQ(Speakers::assignParagraph(65, u"S2"_s, file), u"S2"_s);
    EXPECT_EQ(file.fixes.value(u"00:01:05"_s), u"S2"_s);

    Speakers::rename(u"S2"_s, u"  Anna\n"_s, file);
    EXPECT_EQ(file.names.value(u"S2"_s), u"Anna"_s);
    Speakers::rename(u"S2"_s, u"   "_s, file);
    EXPECT_FALSE(file.names.contains(u"S2"_s));

    Speakers::merge(u"P1"_s, u"S2"_s, file);
    Speakers::merge(u"S2"_s, u"P3"_s, file);
    EXPECT_EQ(Speakers::resolveMerged(u"P1"_s, file), u"P3"_s);
    Speakers::merge(u"P3"_s, u"P1"_s, file); // both already one: nothing changes
    EXPECT_FALSE(file.merged.contains(u"P3"_s));
}

// A minor speaker is offered for folding into one who holds at least 85 % of the talk, when it
// has less than 3 % of it in turns under 3 s on average.
TEST(SpeakersTest, MergeSuggestionsOnlyWhereOneSpeakerDominates)
{
    // Turn lengths per speaker, laid end to end.
    const auto fileOf = [](const std::vector<std::pair<QString, double>>& turns) {
        SpeakerFile file;
        double at = 0;
        for (const auto& [speaker, length] : turns) {
            file.turns.push_back({at, at + length, speaker});
            at += length;
        }
        return file;
    };
    using Turns = std::vector<std::pair<QString, double>>;
    struct Case {
        const char* what;
        Turns turns;
        QStringList kept;
        std::vector<Speakers::MergeSuggestion> expected;
    };
    const std::vector<Case> cases = {
        {"main at exactly 85 %", {{u"A"_s, 85}, {u"B"_s, 2}, {u"B"_s, 0.5}, {u"C"_s, 12.5}}, {}, {{u"B"_s, u"A"_s}}},
        {"main below 85 %", {{u"A"_s, 84}, {u"B"_s, 2}, {u"C"_s, 14}}, {}, {}},
        {"a minor at exactly 3 %", {{u"A"_s, 97}, {u"B"_s, 1.5}, {u"B"_s, 1.5}}, {}, {}},
        {"a mean turn of exactly 3 s", {{u"A"_s, 198}, {u"B"_s, 3}}, {}, {}},
        {"kept apart", {{u"A"_s, 98}, {u"B"_s, 2}}, {u"B"_s}, {}},
        {"ascending ids, merges followed", {{u"Z"_s, 95}, {u"Y"_s, 2}, {u"B"_s, 1}, {u"X"_s, 2}}, {}, {{u"B"_s, u"Z"_s}}},
        {"no talk", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SpeakerFile file = fileOf(c.turns);
        file.kept = c.kept;
        if (QString::fromLatin1(c.what).contains(u"merges"_s))
            file.merged.insert(u"Y"_s, u"X"_s);  // Y speaks as X: X has 4 s in two turns, 2 s each, 4 %
        EXPECT_EQ(Speakers::mergeSuggestions(file), c.expected) << c.what;
    }
}
