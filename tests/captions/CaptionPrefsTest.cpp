/*
 * Checks the stored caption preferences and the pure functions that pick the caption lines. The
 * preference tests feed JSON to CaptionPrefs::load, or save to Settings under a temporary home and
 * load again, and they step size and opacity up to their limits. The LiveCaptions tests pass in
 * segments, translations and live text and compare the lines or segment indexes returned, with no
 * window or recorder involved.
 */
#include "base/Settings.h"
#include "captions/CaptionPrefs.h"
#include "captions/LiveCaptions.h"

#include "support/TempHome.h"
#include "support/Testing.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

CaptionPrefs loaded(const char* json) { return CaptionPrefs::load(std::optional<QByteArray>(QByteArray(json))); }

}  // namespace

TEST(CaptionPrefsTest, LoadingKeepsWhatReadsAndDropsWhatDoesNot)
{
    const CaptionPrefs defaults;
    EXPECT_EQ(CaptionPrefs::load(std::nullopt), defaults);
    EXPECT_EQ(defaults.fontSize, 24);
    EXPECT_EQ(defaults.opacity, 0.55);
    EXPECT_EQ(defaults.mode, TranscriptLanguage::both);
    EXPECT_FALSE(defaults.openWhileRecording);
    EXPECT_EQ(loaded("[1,2]"), defaults);
    EXPECT_EQ(loaded("not json"), defaults);
    // A value of the wrong type discards the whole record: the valid opacity of 0.3 is lost too.
    EXPECT_EQ(loaded(R"({"fontSize":"big","opacity":0.3})"), defaults);
    EXPECT_EQ(loaded(R"({"opacity":0.3,"frame":[1,"x"]})"), defaults);

    // An unknown word for the mode is milder: only the mode falls back to its default and the
    // other fields are kept.
    const CaptionPrefs kept = loaded(R"({"mode":"loud","opacity":0.3,"target":"ja","frame":[1,2,3,4]})");
    EXPECT_EQ(kept.mode, TranscriptLanguage::both);
    EXPECT_EQ(kept.opacity, 0.3);
    EXPECT_EQ(kept.target, u"ja"_s);
    EXPECT_EQ(kept.frame, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_FALSE(kept.openWhileRecording);
    EXPECT_EQ(loaded(R"({"mode":3,"target":null})").target, std::nullopt);
    EXPECT_EQ(loaded(R"({"mode":"original","openWhileRecording":true})").mode, TranscriptLanguage::original);

    struct Clamp {
        const char* json;
        double fontSize, opacity;
    };
    // Size is held to 14–48 and opacity to 0.15–0.9. The last case sits on both lower limits and
    // passes unchanged.
    for (const Clamp& c : {Clamp{R"({"opacity":2,"fontSize":8})", 14, 0.9}, Clamp{R"({"opacity":0.1,"fontSize":60})", 48, 0.15},
                           Clamp{R"({"opacity":0.15,"fontSize":14})", 14, 0.15}}) {
        EXPECT_EQ(loaded(c.json).fontSize, c.fontSize) << c.json;
        EXPECT_EQ(loaded(c.json).opacity, c.opacity) << c.json;
    }
}

TEST(CaptionPrefsTest, SavingWritesOnlyAChangeAndReadsBack)
{
    TempHome home;
    Settings& settings = Settings::standard();
    const CaptionPrefs old;
    // Nothing differs from the old value, so the key is not even created.
    CaptionPrefs::save(old, old, settings);
    EXPECT_FALSE(settings.contains(CaptionPrefs::key));

    CaptionPrefs changed = old;
    changed.target = u"es"_s;
    changed.frame = std::vector<double>{10, 20, 400, 120};
    changed.mode = TranscriptLanguage::translated;
    CaptionPrefs::save(changed, old, settings);
    EXPECT_EQ(CaptionPrefs::load(settings), changed);
    const QString stored = settings.stringValue(CaptionPrefs::key, {});
    EXPECT_TRUE(stored.contains(uR"("mode":"translated")"_s)) << stored.toStdString();

    CaptionPrefs broken = changed;
    // JSON has no NaN, so this value cannot be written. The save then removes the stored record,
    // and the next load gives the defaults instead of the earlier preferences.
    broken.opacity = std::nan("");
    CaptionPrefs::save(broken, changed, settings);
    EXPECT_FALSE(settings.contains(CaptionPrefs::key));
    EXPECT_EQ(CaptionPrefs::load(settings), CaptionPrefs{});
}

TEST(CaptionPrefsTest, Steps)
{
    auto with = [](double size, double opacity) {
        CaptionPrefs p;
        p.fontSize = size;
        p.opacity = opacity;
        return p;
    };
    // A full step would pass the limit, so the result stops at 48.
    EXPECT_EQ(with(47, 0.5).largerText().fontSize, 48);
    EXPECT_EQ(with(48, 0.5).largerText().fontSize, 48);
    EXPECT_EQ(with(15, 0.5).smallerText().fontSize, 14);
    EXPECT_EQ(with(14, 0.5).smallerText().fontSize, 14);
    EXPECT_EQ(with(24, 0.55).moreOpaque().opacity, 0.65);
    EXPECT_EQ(with(24, 0.85).moreOpaque().opacity, 0.9);
    EXPECT_EQ(with(24, 0.9).moreOpaque().opacity, 0.9);
    EXPECT_EQ(with(24, 0.2).lessOpaque().opacity, 0.15);
    // The comparison is exact: a step must give the same double as the literal, with no rounding
    // residue.
    EXPECT_EQ(with(24, 0.55).lessOpaque().opacity, 0.45);
}

TEST(LiveCaptionsTest, LinesFromTheLastSegmentsAndTheLiveText)
{
    const std::vector<TranscriptSegment> four = {{0, 1, u"a"_s}, {1, 2, u"  "_s}, {2, 3, u"b"_s}, {3, 4, u"c"_s}};
    const QMap<int, QString> translations = {{2, u"B"_s}, {0, u"A"_s}};
    // The limit of 3 counts segments before blank ones are dropped. Indexes 1 to 3 are considered,
    // 1 is blank, and "a" is not brought back to fill the gap. A line's id is its index in the
    // full list.
    EXPECT_EQ(LiveCaptions::lines(four, QString(), translations, true, 3),
              (std::vector<CaptionLine>{{2, u"b"_s, u"B"_s, false}, {3, u"c"_s, std::nullopt, false}}));
    // With the flag off, a translation that exists is still withheld.
    EXPECT_EQ(LiveCaptions::lines(four, QString(), translations, false, 3),
              (std::vector<CaptionLine>{{2, u"b"_s, std::nullopt, false}, {3, u"c"_s, std::nullopt, false}}));
    // The live text is trimmed and has the id -1, which no segment index can equal.
    EXPECT_EQ(LiveCaptions::lines({}, u" hello \n"_s, {}, true, 3),
              (std::vector<CaptionLine>{{-1, u"hello"_s, std::nullopt, true}}));
    const std::vector<TranscriptSegment> five = {{0, 1, u"1"_s}, {1, 2, u"2"_s}, {2, 3, u"3"_s}, {3, 4, u" "_s}, {4, 5, u"5"_s}};
    // The live line comes on top of the limit: segments 2 to 4 give two lines, as 3 is blank, and
    // the live one makes three.
    const auto lines = LiveCaptions::lines(five, u"now"_s, {}, true, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].id, 2);
    EXPECT_EQ(lines[1].id, 4);
    EXPECT_TRUE(lines[2].live);
}

TEST(LiveCaptionsTest, UntranslatedSkipsDoneBusyAndBlank)
{
    std::vector<TranscriptSegment> eight(8, TranscriptSegment{0, 1, u"x"_s});
    // The newest three are 5, 6 and 7. The two sets exclude 6 and 7, and the search does not go
    // back to 4 to make up the number.
    EXPECT_EQ(LiveCaptions::untranslated(eight, {6}, {7}, 3), std::vector<int>{5});
    eight[5].text = u" "_s;
    EXPECT_EQ(LiveCaptions::untranslated(eight, {}, {}, 3), (std::vector<int>{6, 7}));
    EXPECT_TRUE(LiveCaptions::untranslated({}, {}, {}, 3).empty());
}
