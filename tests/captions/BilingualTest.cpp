/*
 * Checks how a translation is laid into transcript paragraphs, turned into cues and written as SRT
 * or WebVTT text. The tests build a TranscriptTranslation through translationOf, pass it with the
 * paragraphs to Bilingual, and compare the exact strings that come back. The last test takes the
 * whole path: paragraphs become cues, cues become a file in each format, and a separate reader
 * parses the file so that times and texts can be compared with the cues.
 */
#include "captions/Bilingual.h"

#include "support/SubtitleReader.h"
#include "support/Testing.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Each text is stored under the paragraph it translates, start, end and wording together, so a
// test can also store a translation for wording that has since changed.
TranscriptTranslation translationOf(const std::vector<std::pair<TranscriptParagraph, QString>>& entries)
{
    TranscriptTranslation t{u"en"_s, {}};
    for (const auto& [p, text] : entries)
        t.set(text, p);
    return t;
}

}  // namespace

TEST(BilingualTest, SplitMovesTheCutToANearBreak)
{
    // 30 characters; a cut at 10 finds "，" three after it and "。" five before it: the nearer wins.
    const QString text = u"一二三四五。七八九十一二，四五六七八九十一二三四五六七八九十"_s;
    ASSERT_EQ(text.size(), 30);
    // The numbers are weights, not lengths: the first part is due 10 / (10 + 20) of the 30
    // characters, which puts the unadjusted cut at 10.
    const QStringList parts = Bilingual::split(text, {10, 20});
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], u"一二三四五。七八九十一二，"_s);
    // Joined again, the parts give the text back: moving the cut neither drops nor repeats a
    // character.
    EXPECT_EQ(parts[0] + parts[1], text);

    // A tie (break two before and two after) goes forward.
    const QString tie = u"一二三四五六七，九十一二三四五六七八，十"_s;
    EXPECT_EQ(Bilingual::split(tie, {9, 11})[0], u"一二三四五六七，"_s);
}

TEST(BilingualTest, SplitEdgeCases)
{
    // With a single weight there is nothing to cut, and the text keeps its outer spaces.
    EXPECT_EQ(Bilingual::split(u"  whole  "_s, {5}), QStringList{u"  whole  "_s});
    // With several weights the outer spaces go. A weight of 0 still gets its entry, an empty one,
    // so parts and weights stay aligned by index.
    EXPECT_EQ(Bilingual::split(u" ab cd "_s, {1, 0}), (QStringList{u"ab cd"_s, u""_s}));
    EXPECT_EQ(Bilingual::split(QString(), {3, 4, 5}), (QStringList{u""_s, u""_s, u""_s}));
    // Characters are user-perceived: a family emoji is one.
    const QString emoji = u"👨‍👩‍👧ab"_s;
    // The family is three emoji held together by joiners, 8 UTF-16 units in all. Counted in units,
    // a third of the 10 would cut inside it; counted in characters, a third of 3 cuts right after
    // it.
    EXPECT_EQ(Bilingual::split(emoji, {1, 2})[0], u"👨‍👩‍👧"_s);
}

TEST(BilingualTest, ParagraphsLayTheTranslationIn)
{
    const TranscriptParagraph a{0, 5, u"hello there"_s};
    const TranscriptParagraph b{5, 9, u"changed text"_s};
    // The second entry has b's times but other wording, so it must not be found for b.
    const auto translation = translationOf({{a, u"你好"_s}, {{5, 9, u"old text"_s}, u"旧"_s}});
    const std::vector<TranscriptParagraph> shown = {{0, 5, u"Ann: hello there"_s}, {5, 9, u"Bob: changed text"_s}};

    // Translations are looked up by the plain paragraphs a and b, while the text laid out comes
    // from shown, whose speaker name is repeated before the translation.
    const auto both = Bilingual::paragraphs({a, b}, shown, translation, TranscriptLanguage::both);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].text, u"Ann: hello there\nAnn: 你好"_s);
    EXPECT_EQ(both[1].text, u"Bob: changed text"_s);  // translated before its edit
    const auto translated = Bilingual::paragraphs({a, b}, shown, translation, TranscriptLanguage::translated);
    EXPECT_EQ(translated[0].text, u"Ann: 你好"_s);
    EXPECT_EQ(Bilingual::paragraphs({a, b}, std::nullopt, translation, TranscriptLanguage::original)[0].text,
              u"hello there"_s);
    // With no translation at all, the bilingual mode falls back to the original alone.
    EXPECT_EQ(Bilingual::paragraphs({a}, std::nullopt, std::nullopt, TranscriptLanguage::both)[0].text, u"hello there"_s);
}

TEST(BilingualTest, CuesAndSubtitleText)
{
    const TranscriptParagraph p{3, 8, u"Short one."_s};
    const auto translation = translationOf({{p, u"Corto."_s}});
    const auto cues = Bilingual::cues({p, {8, 10, u"Untranslated."_s}}, translation);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, u"Short one.\nCorto."_s);
    EXPECT_EQ(cues[1].text, u"Untranslated."_s);

    // With an offset of 5 the first cue ends just as the output begins and is left out, the second
    // is clipped from 3–8 to 0–3, and the third moves from 9–10.5 to 4–5.5. SRT numbering starts
    // at 1 with the first cue kept.
    const std::vector<SubtitleCue> list = {{0, 5, u"gone"_s}, {3, 8, u"a\nb"_s}, {9, 10.5, u"c"_s}};
    EXPECT_EQ(Bilingual::subtitleText(list, false, 5),
              u"1\n00:00:00,000 --> 00:00:03,000\na\nb\n\n2\n00:00:04,000 --> 00:00:05,500\nc\n"_s);
    EXPECT_EQ(Bilingual::subtitleText(list, true, 5),
              u"WEBVTT\n\n00:00:00.000 --> 00:00:03.000\na\nb\n\n00:00:04.000 --> 00:00:05.500\nc\n"_s);
    // An empty WebVTT file still needs its header; an empty SRT file has no content.
    EXPECT_EQ(Bilingual::subtitleText({}, true, 0), u"WEBVTT\n"_s);
    EXPECT_EQ(Bilingual::subtitleText({}, false, 0), QString());
}

TEST(BilingualTest, SubtitleFilesReadBackByAnIndependentReader)
{
    ASSERT_TRUE(testsupport::hasSubtitleReader()) << "ffmpeg is missing: run scripts/install-deps.sh (package ffmpeg)";
    const std::vector<TranscriptParagraph> paragraphs = {
        {0, 6, u"Well, okay. So the next topic is about the quarterly budget review and planning"_s},
        {7, 9, u"Short one."_s},
        {10, 12, u"Next."_s},
        {12.2, 12.4, u"我们今天讨论三个问题，第一是预算，第二是人员安排以及后续的跟进计划和时间表，第三是风险。"_s},
        {12.6, 13, u"好"_s},
        {360'000, 360'002, u"A hundred hours in."_s},
    };
    const auto translation = translationOf({
        {paragraphs[0], u"好吧。接下来的话题是季度预算审查和规划"_s},
        {paragraphs[1], u"a<b & c --> d"_s},
        {paragraphs[2], u"第一行\n\n第二行"_s},
        {paragraphs[3], u"We discuss three questions today: the budget, the staffing, the risks."_s},
        {paragraphs[4], u"OK"_s},
    });
    const auto cues = Bilingual::cues(paragraphs, translation);
    // Six paragraphs give nine cues: the long ones are split. "Short one." is at index 3 below, so
    // the first paragraph alone fills three.
    ASSERT_EQ(cues.size(), 9u);
    // Cues must not overlap, even where a long text has only 0.2 s to share out.
    for (size_t i = 1; i < cues.size(); ++i)
        EXPECT_LE(cues[i - 1].end, cues[i].start) << i;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool vtt : {false, true}) {
        const QString path = dir.filePath(vtt ? u"talk.vtt"_s : u"talk.srt"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bilingual::subtitleText(cues, vtt, 0).toUtf8());
        file.close();
        const auto read = testsupport::readSubtitles(path);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), cues.size()) << path.toStdString();
        for (size_t i = 0; i < cues.size(); ++i) {
            // The files hold whole milliseconds, so a time may come back up to about 1 ms off.
            EXPECT_NEAR((*read)[i].start, cues[i].start, 0.0011) << i;
            EXPECT_NEAR((*read)[i].end, cues[i].end, 0.0011) << i;
            // A blank line would end the cue in a file: the rows around it stay together.
            EXPECT_EQ((*read)[i].text, QString(cues[i].text).replace(u"\n\n"_s, u"\n"_s)) << i;
        }
        // The text holds characters that WebVTT reserves and the arrow of a timing line; both
        // formats must give it back as written.
        EXPECT_EQ((*read)[3].text, u"Short one.\na<b & c --> d"_s);
        EXPECT_EQ((*read)[4].text, u"Next.\n第一行\n第二行"_s);
    }
}
