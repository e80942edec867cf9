#include "library/Subtitles.h"
#include "library/TranscriptSegment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/SubtitleReader.h"
#include "support/Testing.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString repeated(const QString& piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const QString family = u"👨‍👩‍👧‍👦"_s;  // seven scalars, one character

}  // namespace

TEST(Subtitles, Lines)
{
    struct Case {
        QString text;
        std::optional<int> maxLength;
        QStringList lines;
    };
    const QString chinese = u"我们今天讨论三个问题，第一是预算，第二是人员安排以及后续的跟进计划和时间表，第三是风险。"_s;
    const Case cases[] = {
        // The full stop does not break; 26 characters fit in 42.
        {u"Hello, world. How are you?"_s, {}, {u"Hello, world. How are you?"_s}},
        {u"Well, okay. So the next topic is about the quarterly budget review and planning"_s,
         {},
         {u"Well"_s, u"okay. So the next topic is about the"_s, u"quarterly budget review and planning"_s}},
        // Unspaced: 28 a line; the trailing "，" and "。" go, the inner "，" stays.
        {chinese, {}, {u"我们今天讨论三个问题，第一是预算"_s, u"第二是人员安排以及后续的跟进计划和时间表，第三是风险"_s}},
        {u"(abcdefghijklmnop"_s, 10, {u"("_s, u"abcdefghij"_s, u"klmnop"_s}},
        {u"中文abcdefghijklmnop"_s, 10, {u"中文"_s, u"abcdefghij"_s, u"klmnop"_s}},
        {repeated(u"abcdefghijklmnopqrstuvwxyz"_s, 2), 10,
         {u"abcdefghij"_s, u"klmnopqrst"_s, u"uvwxyzabcd"_s, u"efghijklmn"_s, u"opqrstuvwx"_s, u"yz"_s}},
        {u"Supercalifragilisticexpialidocious-and-more-words-joined-by-hyphens-without-spaces-at-all ok"_s,
         {},
         {u"Supercalifragilisticexpialidocious-and-"_s, u"more-words-joined-by-hyphens-without-"_s,
          u"spaces-at-all ok"_s}},
        // Mixed Chinese and English counts as unspaced while Chinese dominates.
        {u"我们用 ChatGPT 写了第一版草稿，然后 review 了三遍"_s,
         {},
         {u"我们用 ChatGPT 写了第一版草稿"_s, u"然后 review 了三遍"_s}},
        {u"请打开 settings 页面然后点击 advanced 选项"_s, {}, {u"请打开 settings 页面然后点击"_s, u"advanced 选项"_s}},
        // Emoji are one character each, however many scalars they hold.
        {u"👍🏽👍🏽👍🏽👍🏽"_s, 3, {u"👍🏽👍🏽👍🏽"_s, u"👍🏽"_s}},
        {repeated(family, 30), {}, {repeated(family, 28), repeated(family, 2)}},
        {u"好的👍，那就这样🎉！"_s, 4, {u"好的👍"_s, u"那就这样"_s, u"🎉！"_s}},
        // "!" and "?" stay; spaces, the ideographic space and the tab go.
        {u"\u3000 Really?! \t"_s, {}, {u"Really?!"_s}},
        {u"，。、"_s, {}, {}},
        {QString(), {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Subtitles::lines(c.text, c.maxLength), c.lines) << c.text.toStdString();
}

TEST(Subtitles, SpacedText)
{
    const std::pair<QString, bool> cases[] = {
        {u"Hello world"_s, true},
        {u"Helloworld"_s, false},                      // no space
        {u"我们 今天"_s, false},
        {u"用 abcde 写"_s, true},                        // 5 letters, 2 CJK
        {u"用 abcd 写"_s, false},                        // 4 is not more than twice 2
        {u"カタカナ と ひらがな abc"_s, false},
        {u"Привет мир"_s, true},                       // any script's letters count
        {u"123 456"_s, false},                         // digits are no letters
    };
    for (const auto& [text, spaced] : cases)
        EXPECT_EQ(Subtitles::isSpaced(text), spaced) << text.toStdString();
}

TEST(Subtitles, CuesShareTheParagraphByLength)
{
    const auto cues = Subtitles::cues({
        {0, 4, u"Hello, world. How are you?"_s},
        {10, 16, u"Well, okay. So the next topic is about the quarterly budget review and planning"_s},
        {20, 21, u"一，二，三。"_s},
        {22, 30, u"，。"_s},
    });
    ASSERT_EQ(cues.size(), 5u);
    EXPECT_EQ(cues[0], (SubtitleCue{0, 4, u"Hello, world. How are you?"_s}));
    // 4, 36 and 36 characters of 6 seconds.
    EXPECT_EQ(cues[1].start, 10);
    EXPECT_NEAR(cues[1].end, 10.3158, 1e-4);
    EXPECT_EQ(cues[2].start, cues[1].end);
    EXPECT_NEAR(cues[2].end, 13.1579, 1e-4);
    EXPECT_NEAR(cues[3].end, 16, 1e-9);
    EXPECT_EQ(cues[3].text, u"quarterly budget review and planning"_s);
    EXPECT_EQ(cues[4], (SubtitleCue{20, 21, u"一，二，三"_s}));
}

TEST(Subtitles, ShortParagraphGetsASecondALineUpToTheNextParagraph)
{
    const QString twoLines = u"我们今天讨论三个问题，第一是预算，第二是人员安排以及后续的跟进计划和时间表，第三是风险。"_s;
    const auto cues = Subtitles::cues({
        {100, 101, twoLines},
        {101.5, 102, u"好"_s},
        {110, 110.5, twoLines},
    });
    ASSERT_EQ(cues.size(), 5u);
    // Two lines of 16 and 26 characters want two seconds; the next paragraph comes after one and a half.
    EXPECT_EQ(cues[0].start, 100);
    EXPECT_NEAR(cues[0].end, 100 + 1.5 * 16 / 42, 1e-9);
    EXPECT_NEAR(cues[1].end, 101.5, 1e-9);
    // A second for the line, and room for it before the next paragraph.
    EXPECT_EQ(cues[2], (SubtitleCue{101.5, 102.5, u"好"_s}));
    // The last paragraph has nothing after it: two seconds for two lines.
    EXPECT_EQ(cues[3].start, 110);
    EXPECT_NEAR(cues[4].end, 112, 1e-9);
}

TEST(Subtitles, CueTimesNeverGoBackwards)
{
    const QString longText = u"我们今天讨论三个问题，第一是预算，第二是人员安排以及后续的跟进计划和时间表，第三是风险。"_s;
    const std::vector<TranscriptParagraph> cases[] = {
        // Short paragraphs close together, each stretched towards a second a line.
        {{100, 101, longText}, {101.2, 101.4, longText}, {101.5, 102, u"好"_s}, {102, 102.1, u"对"_s}},
        // Paragraphs that overlap, and one that starts where another does.
        {{0, 10, longText}, {8, 9, u"插一句"_s}, {8, 12, longText}, {11, 11, u"嗯"_s}},
        // A paragraph without time.
        {{5, 5, longText}, {5, 5, longText}},
    };
    for (const auto& paragraphs : cases) {
        const auto cues = Subtitles::cues(paragraphs);
        ASSERT_FALSE(cues.empty());
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_LE(cues[i].start, cues[i].end) << i;
            if (i > 0) {
                EXPECT_LE(cues[i - 1].end, cues[i].start) << i << " " << cues[i].text.toStdString();
            }
        }
    }
}

TEST(Subtitles, Stamps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, QString> cases[] = {
        {0, u"00:00:00,000"_s},
        {3661.25, u"01:01:01,250"_s},
        {1.0625, u"00:00:01,063"_s},  // halves away from zero
        {59.9996, u"00:01:00,000"_s},
        {86399.999, u"23:59:59,999"_s},
        {7322.5, u"02:02:02,500"_s},
        {360000, u"100:00:00,000"_s},
        {-1, u"00:00:00,000"_s},
        {nan, u"00:00:00,000"_s},
        {inf, u"00:00:00,000"_s},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Subtitles::stamp(seconds, u","_s), text) << seconds;
    EXPECT_EQ(Subtitles::stamp(3661.25, u"."_s), u"01:01:01.250"_s);
}

TEST(Subtitles, SrtAndVttTexts)
{
    struct Case {
        std::vector<TranscriptParagraph> paragraphs;
        double offset;
        QString srt;
        QString vtt;
    };
    const Case cases[] = {
        {{{0, 4, u"Hello, world. How are you?"_s}, {5, 6, u"Fine."_s}},
         0,
         u"1\n00:00:00,000 --> 00:00:04,000\nHello, world. How are you?\n\n2\n00:00:05,000 --> 00:00:06,000\nFine.\n"_s,
         u"WEBVTT\n\n00:00:00.000 --> 00:00:04.000\nHello, world. How are you?\n\n"
         u"00:00:05.000 --> 00:00:06.000\nFine.\n"_s},
        // Cues that end before the offset are left out; the rest are numbered from 1. A paragraph
        // that overlaps the one before starts at its end.
        {{{1, 2, u"early"_s}, {2, 4, u"straddles"_s}, {3, 5, u"later"_s}},
         2.5,
         u"1\n00:00:00,000 --> 00:00:01,500\nstraddles\n\n2\n00:00:01,500 --> 00:00:02,500\nlater\n"_s,
         u"WEBVTT\n\n00:00:00.000 --> 00:00:01.500\nstraddles\n\n00:00:01.500 --> 00:00:02.500\nlater\n"_s},
        // Past an hour, with Chinese, English and emoji in one recording.
        {{{3725.5, 3731.5, u"接下来 we talk about 预算🎉"_s}},
         0,
         u"1\n01:02:05,500 --> 01:02:11,500\n接下来 we talk about 预算🎉\n"_s,
         u"WEBVTT\n\n01:02:05.500 --> 01:02:11.500\n接下来 we talk about 预算🎉\n"_s},
        {{}, 0, QString(), u"WEBVTT\n"_s},
        {{{0, 1, u"，。"_s}}, 0, QString(), u"WEBVTT\n"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Subtitles::srt(c.paragraphs, c.offset), c.srt);
        EXPECT_EQ(Subtitles::vtt(c.paragraphs, c.offset), c.vtt);
    }
}

TEST(Subtitles, TextsThatWouldBreakTheFileFormats)
{
    // An empty line ends a cue in both formats; in WebVTT "<" starts a tag and "-->" a timing.
    const std::vector<TranscriptParagraph> paragraphs{{0, 2, u"先说\n\n后说"_s}, {3, 4, u"a < b --> c & d"_s}};
    EXPECT_EQ(Subtitles::srt(paragraphs),
              u"1\n00:00:00,000 --> 00:00:02,000\n先说\n后说\n\n2\n00:00:03,000 --> 00:00:04,000\n"
              u"a <\u2060 b --\u2060> c & d\n"_s);
    EXPECT_EQ(Subtitles::vtt(paragraphs), u"WEBVTT\n\n00:00:00.000 --> 00:00:02.000\n先说\n后说\n\n"
                                          u"00:00:03.000 --> 00:00:04.000\na &lt; b --&gt; c &amp; d\n"_s);
    // A line of nothing but a line break is a cue on screen, but no cue in a file.
    const std::vector<TranscriptParagraph> broken{{0, 2, repeated(u"字"_s, 27) + u"，\n"_s}, {3, 4, u"再见"_s}};
    ASSERT_EQ(Subtitles::cues(broken).size(), 3u);
    EXPECT_EQ(Subtitles::cues(broken)[1].text, u"\n"_s);
    EXPECT_EQ(Subtitles::srt(broken), u"1\n00:00:00,000 --> 00:00:01,929\n"_s + repeated(u"字"_s, 27)
                                          + u"\n\n2\n00:00:03,000 --> 00:00:04,000\n再见\n"_s);
}

TEST(Subtitles, CueAtATime)
{
    const std::vector<SubtitleCue> cues{{1, 2, u"a"_s}, {3, 5, u"b"_s}, {3, 4, u"c"_s}, {6, 7, u"d"_s}};
    const std::pair<double, std::optional<QString>> cases[] = {
        {0.5, {}},       // before the first cue
        {1, u"a"_s},     // starts are inclusive
        {2, {}},         // ends are not
        {2.5, {}},       // between cues
        {3.5, u"c"_s},   // equal starts: the last of them
        {4.5, {}},       // past that one's end, though "b" still runs
        {6.99, u"d"_s},
        {7, {}},
    };
    for (const auto& [time, text] : cases) {
        const auto shown = Subtitles::cue(time, cues);
        EXPECT_EQ(shown ? std::optional(shown->text) : std::nullopt, text) << time;
    }
    EXPECT_FALSE(Subtitles::cue(1, {}));
}

namespace {

// Runs ffprobe on a file; its standard output, or a failure.
QString probe(const QStringList& arguments)
{
    QProcess process;
    process.start(u"ffprobe"_s, QStringList{u"-v"_s, u"error"_s} + arguments);
    EXPECT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(Subtitles, FilesReadBackByAnIndependentReader)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty())
        << "ffprobe is missing: run scripts/install-deps.sh (package ffmpeg)";

    const std::vector<TranscriptSegment> segments{
        {0.4, 3.9, u"Hello, world. How are you?"_s},
        {4.2, 9.8, u"Well, okay. So the next topic is about the quarterly budget review and planning."_s},
        {15, 24, u"我们今天讨论三个问题，第一是预算，第二是人员安排以及后续的跟进计划和时间表，第三是风险。"_s},
        {30, 31, u"好的👍，那就这样🎉！"_s},
        {40, 42, u"a < b --> c & d"_s},
        {3725.5, 3731.5, u"接下来 we talk about 预算 and the Q&A session after the break"_s},
        {50, 52, u"{\\i1}not italic{\\i0}, <i>nor this</i>"_s},
        {60, 62, u"00:01:00,000 --> 00:01:02,000"_s},
        {360'000.25, 360'003, u"a hundred hours in"_s},
    };
    const auto paragraphs = Transcript::paragraphs(segments);
    const auto cues = Subtitles::cues(paragraphs);
    ASSERT_GE(cues.size(), 8u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::pair<QString, QString> files[] = {
        {u"subrip"_s, dir.filePath(u"talk.srt"_s)},
        {u"webvtt"_s, dir.filePath(u"talk.vtt"_s)},
    };
    for (const auto& [codec, path] : files) {
        const QString text = codec == u"subrip"_s ? Subtitles::srt(paragraphs) : Subtitles::vtt(paragraphs);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text.toUtf8()), text.toUtf8().size());
        file.close();

        EXPECT_EQ(probe({u"-show_entries"_s, u"stream=codec_type,codec_name"_s, u"-of"_s, u"csv=p=0"_s, path}),
                  codec + u",subtitle"_s);
        const auto read = testsupport::readSubtitles(path);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), cues.size()) << path.toStdString();
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_NEAR((*read)[i].start, cues[i].start, 0.0011) << i;
            EXPECT_NEAR((*read)[i].end, cues[i].end, 0.0011) << i;
            EXPECT_EQ((*read)[i].text, cues[i].text) << i;
        }
    }
}
