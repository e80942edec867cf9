#include "speech/VoiceBook.h"
#include "speech/Diarizer.h"

#include "Conversations.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime when(QDate(2026, 5, 1), QTime(9, 30), QTimeZone::utc());

VoiceProfile profile(const QString& name, std::vector<float> voice)
{
    return VoiceProfile{QUuid::createUuid(), name, std::move(voice), 1, when};
}

// The voice the separation gives one speaker of a recording of `voice` alone.
Diarizer::Separation separated(int voice, unsigned seed, const QString& folder)
{
    const Conversation talk = espeakMonologue(voice, 25, seed, folder);
    const QString path = folder + u"/talk-"_s + QString::number(seed) + u".wav"_s;
    EXPECT_TRUE(writeWav(talk, path));
    return Diarizer::run(path);
}

} // namespace

// Learned from one recording, the voice is recognised in a second recording of
// the same voice saying other things, and a different voice is not taken for it.
TEST(VoiceBookTest, RecognisesALearnedVoiceInAnotherRecording)
{
    ORLATCH_NEED(espeakAvailable(), "espeak-ng");
    QTemporaryDir folder;
    const Diarizer::Separation first = separated(0, 1, folder.path());
    ASSERT_EQ(first.voices.size(), 1);
    SpeakerFile file(first.turns);
    file.voices = first.voices;
    const auto voice = VoiceBook::voice(first.voices.firstKey(), file);
    ASSERT_TRUE(voice);
    const auto book = VoiceBook::learn({}, u"Anna"_s, *voice, when, QUuid::createUuid());
    ASSERT_EQ(book.size(), 1u);

    const Diarizer::Separation again = separated(0, 2, folder.path());
    ASSERT_EQ(again.voices.size(), 1);
    const auto matched = VoiceBook::match(again.voices, book);
    ASSERT_EQ(matched.size(), 1);
    EXPECT_EQ(matched.first().name, u"Anna"_s);

    for (int other : {1, 2}) {
        const Diarizer::Separation stranger = separated(other, 3, folder.path());
        ASSERT_EQ(stranger.voices.size(), 1);
        EXPECT_TRUE(VoiceBook::match(stranger.voices, book).isEmpty()) << "voice " << other;
    }
}

// A profile that does not decode loses only itself; the next save keeps the
// file as it was beside the new one instead of writing over what was unreadable.
TEST(VoiceBookTest, OneUnreadableProfileLosesOnlyItselfAndIsKept)
{
    TempHome home;
    const QString path = home.path(u"data/voices.json"_s);
    const QByteArray damaged =
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Anna","voice":[0.6,0.8],"samples":2,"updated":800000000},)"
        R"({"id":"not-a-uuid","name":"Ben","voice":[1,0],"samples":1,"updated":800000000},)"
        R"({"id":"0F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Cleo","voice":[0,1],"samples":1,"updated":800000000}])";
    writeFile(path, damaged);

    const auto book = VoiceBook::load(path);
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0].name, u"Anna"_s);
    EXPECT_EQ(book[1].name, u"Cleo"_s);

    VoiceBook::save(VoiceBook::learn(book, u"Dora"_s, {1, 1}, when, QUuid::createUuid()), path);
    EXPECT_EQ(VoiceBook::load(path).size(), 3u);
    EXPECT_EQ(readFile(home.path(u"data/voices-unreadable.json"_s)), damaged);
    // A whole file is saved over without a further copy.
    VoiceBook::save(VoiceBook::load(path), path);
    EXPECT_FALSE(QFile::exists(home.path(u"data/voices-unreadable-2.json"_s)));
    // So is a file that is not JSON at all.
    writeFile(path, "{not json");
    VoiceBook::save(book, path);
    EXPECT_EQ(readFile(home.path(u"data/voices-unreadable-2.json"_s)), QByteArray("{not json"));
    EXPECT_EQ(VoiceBook::load(path), book);
}

// A voice value no float can hold (1e166) is no voice: the profile is left out as an
// unreadable one, and the book goes on saving.
TEST(VoiceBookTest, AVoiceBeyondFloatRangeLosesOnlyItsProfile)
{
    TempHome home;
    const QString path = home.path(u"data/voices.json"_s);
    const QByteArray damaged =
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Anna","voice":[0.6,0.8],"samples":2,"updated":800000000},)"
        R"({"id":"0F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Ben","voice":[1e166,0.5],"samples":1,"updated":800000000}])";
    writeFile(path, damaged);
    const auto book = VoiceBook::load(path);
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book[0].name, u"Anna"_s);
    VoiceBook::save(VoiceBook::learn(book, u"Dora"_s, {1, 1}, when, QUuid::createUuid()), path);
    const auto saved = VoiceBook::load(path);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].name, u"Dora"_s);
    EXPECT_EQ(readFile(home.path(u"data/voices-unreadable.json"_s)), damaged);
}

// voices.json holds biometric data: only its owner may read it, also when an
// older file was readable to others.
TEST(VoiceBookTest, FileIsOwnerOnly)
{
    TempHome home;
    const QString path = home.path(u"data/voices.json"_s);
    writeFile(path, "[]");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    VoiceBook::save({profile(u"Anna"_s, {0.6f, 0.8f})}, path);
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0777 & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    ASSERT_EQ(VoiceBook::load(path).size(), 1u);
    EXPECT_EQ(VoiceBook::load(path)[0].voice, (std::vector<float>{0.6f, 0.8f}));
}

// The matching rules: threshold, margin, and one profile for one speaker.
TEST(VoiceBookTest, MatchesByThresholdMarginAndOnce)
{
    const auto at = [](float cosine) { // a unit vector at this cosine to (1, 0, 0)
        return std::vector<float>{cosine, std::sqrt(1 - cosine * cosine), 0};
    };
    const VoiceProfile anna = profile(u"Anna"_s, {1, 0, 0});
    EXPECT_EQ(VoiceBook::match({{u"S1"_s, at(0.8f)}}, {anna}).size(), 1);
    EXPECT_TRUE(VoiceBook::match({{u"S1"_s, at(0.79f)}}, {anna}).isEmpty());
    // Two speakers want Anna: the closer one gets her, the other stays unnamed.
    const auto both = VoiceBook::match({{u"S1"_s, at(0.85f)}, {u"S2"_s, at(0.9f)}}, {anna});
    ASSERT_EQ(both.size(), 1);
    EXPECT_TRUE(both.contains(u"S2"_s));
}

// A speaker's voice over several spans is the sum of the spans' unit vectors,
// each weighed by its length; a speaker without spans is left out.
TEST(VoiceBookTest, DiarizerVoicesWeighSpansByLength)
{
    ORLATCH_NEED(espeakAvailable(), "espeak-ng");
    QTemporaryDir folder;
    const Conversation talk = espeakMonologue(1, 12, 4, folder.path());
    const QString path = folder.path() + u"/talk.wav"_s;
    ASSERT_TRUE(writeWav(talk, path));
    const TimeSpan shortSpan{talk.turns[0].start, talk.turns[0].start + 2};
    const TimeSpan longSpan{talk.turns[0].start + 3, talk.turns[0].start + 9};
    const auto both = Diarizer::voices(path, {{u"S1"_s, {shortSpan, longSpan}}, {u"S2"_s, {}}});
    const auto first = Diarizer::voices(path, {{u"S1"_s, {shortSpan}}});
    const auto second = Diarizer::voices(path, {{u"S1"_s, {longSpan}}});
    ASSERT_EQ(both.keys(), QStringList{u"S1"_s});
    const std::vector<float>& sum = both[u"S1"_s];
    ASSERT_EQ(sum.size(), first[u"S1"_s].size());
    double normShort = 0, normLong = 0;
    for (std::size_t k = 0; k < sum.size(); ++k) {
        EXPECT_NEAR(sum[k], first[u"S1"_s][k] + second[u"S1"_s][k], 1e-4);
        normShort += double(first[u"S1"_s][k]) * first[u"S1"_s][k];
        normLong += double(second[u"S1"_s][k]) * second[u"S1"_s][k];
    }
    EXPECT_NEAR(std::sqrt(normShort), 2.0, 1e-3);
    EXPECT_NEAR(std::sqrt(normLong), 6.0, 1e-3);
}
