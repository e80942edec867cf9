/*
 * Checks how doubtful words in a transcript are found, judged and turned into corrections or
 * notes. Candidates are collected from the speech, a model's reply gives a verdict on them, and
 * apply merges the verdicts with the corrections and notes that the outline already holds. A
 * separate rule, keeps, decides whether a single proposed correction is believable. Most inputs
 * are misheard product names, since telling near spellings from different words is the hard part.
 */
#include "report/ReportTerms.h"
#include "vocabulary/ReportWords.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// Each paragraph lasts five seconds, so starts of 0, 5, 10 and 15 follow on without gaps.
TranscriptParagraph said(double start, const QString& text) { return {start, start + 5, text}; }

QStringList words(const std::vector<ReportTermCandidate>& list)
{
    QStringList out;
    for (const auto& c : list)
        out << c.word;
    return out;
}

}  // namespace

TEST(ReportTerms, Candidates)
{
    // Words on the slide count as known spellings: Notion and Figma never become candidates, not
    // even through the lowercase notion in the speech.
    const std::vector<TranscriptParagraph> paragraphs = {
        said(0, u"【幻灯片】Notion 和 Figma"_s),
        said(5, u"我用 GPT 写，GPT 很快，Gpt 也行，notion 记笔记"_s),
        said(10, u"GPT 还有 Midjourney 画图，Toolify 找工具，Java 和 Lava"_s),
        said(15, u"Midjorney 又说了一次，Tolyfe 也是，Jav 不算近"_s),
    };
    const auto list = ReportTerms::candidates(paragraphs, ReportTerms::candidateLimit);
    // Near pairs first in order of first appearance, then rare before frequent.
    EXPECT_EQ(words(list), (QStringList{u"Midjourney"_s, u"Java"_s, u"Lava"_s, u"Midjorney"_s, u"Toolify"_s,
                                        u"Tolyfe"_s, u"Jav"_s, u"GPT"_s}));
    const ReportTermCandidate gpt = list.back();
    // Case is ignored when counting: three times GPT and once Gpt make 4. The word is shown in its
    // most frequent spelling, and the context comes from the first paragraph that has it.
    EXPECT_EQ(gpt.count, 4);
    EXPECT_EQ(gpt.context, u"我用 GPT 写，GPT 很快，Gpt 也行，notion 记笔记"_s);
    EXPECT_EQ(ReportTerms::slideWords(paragraphs), (QStringList{u"Notion"_s, u"Figma"_s}));
    EXPECT_EQ(ReportTerms::candidates(paragraphs, 2).size(), 2u);

    // Equal counts: the spelling that sorts first; a long paragraph gives 40 characters either side.
    const QString pad(60, u'字');
    const auto tie = ReportTerms::candidates({said(0, pad + u"Gpt GPT gpt"_s + pad)}, 60);
    ASSERT_EQ(tie.size(), 1u);
    EXPECT_EQ(tie[0].word, u"GPT"_s);
    EXPECT_EQ(tie[0].count, 3);
    // The window is measured from the first hit, the Gpt at the start. After it come the 8
    // characters of the other two spellings with their spaces, which leaves 32 of the 40 for the
    // padding.
    EXPECT_EQ(tie[0].context, QString(40, u'字') + u"Gpt GPT gpt"_s + QString(32, u'字'));
}

TEST(ReportTerms, Verdicts)
{
    // The reply has prose before the JSON and a comma too many at the end, and both must be
    // tolerated. Verdicts are read without regard to case or surrounding spaces. Dropped are a fix
    // without a right form, a fix equal to the word itself, an unknown verdict and an empty word.
    const QString reply = u"好的：{\"words\": [{\"word\": \"Tolyfe\", \"verdict\": \"FIX\", \"right\": \"Toolify\"},"
                          u"{\"word\": \"Tolyfe\", \"verdict\": \"fix\", \"right\": \"\"},"
                          u"{\"word\": \"Tolyfe\", \"verdict\": \"fix\", \"right\": \"Tolyfe\"},"
                          u"{\"word\": \"Abc\", \"verdict\": \"maybe\"},"
                          u"{\"word\": \"\", \"verdict\": \"ok\"},"
                          u"{\"word\": \"Zed\", \"verdict\": \" unsure \", \"note\": \"可能是 Zod\"},]}"_s;
    const std::vector<ReportTermVerdict> expected = {
        {u"Tolyfe"_s, ReportTermVerdict::Kind::fix, u"Toolify"_s, QString()},
        {u"Zed"_s, ReportTermVerdict::Kind::unsure, QString(), u"可能是 Zod"_s},
    };
    EXPECT_EQ(ReportTerms::verdicts(reply), expected);
    // A bare list is accepted as well, without the "words" wrapper.
    EXPECT_EQ(ReportTerms::verdicts(u"[{\"word\": \"Zed\", \"verdict\": \"unsure\", \"note\": \"可能是 Zod\"}]"_s),
              std::vector<ReportTermVerdict>{expected[1]});
    EXPECT_TRUE(ReportTerms::verdicts(u"不是 JSON"_s).empty());
}

TEST(ReportTerms, Apply)
{
    using Kind = ReportTermVerdict::Kind;
    const ReportTermVerdict unsure{u"Tolyfe"_s, Kind::unsure, QString(), u"可能是 Toolify。"_s};
    // The arguments are verdicts, corrections, existing notes and whether to write English; the
    // result is the pair of corrections and notes. An unsure word loses its correction and gets a
    // note instead, so the report never both corrects and doubts it.
    auto [c1, zh] = ReportTerms::apply({unsure}, {{u"Tolyfe"_s, u"Toolify"_s}}, {}, false);
    EXPECT_TRUE(c1.empty());
    EXPECT_EQ(zh, QStringList{u"转写里的「Tolyfe」拿不准是什么词，可能是 Toolify。"_s});
    // The full stop at the end of the model's note is removed before the sentence adds its own,
    // otherwise the English note would end with two.
    EXPECT_EQ(ReportTerms::apply({unsure}, {}, {}, true).second,
              QStringList{u"\"Tolyfe\" in the transcript is unclear — 可能是 Toolify."_s});
    EXPECT_EQ(ReportTerms::apply({{u"Tolyfe"_s, Kind::unsure, {}, {}}}, {}, {}, false).second,
              QStringList{u"转写里的「Tolyfe」拿不准是什么词。"_s});
    // A note that names the word already: no second note; a correction of a word a note names goes.
    EXPECT_EQ(ReportTerms::apply({unsure}, {}, {u"听不清 Tolyfe"_s}, false).second, QStringList{u"听不清 Tolyfe"_s});
    const std::vector<ReportCorrection> tolyfe = {{u"Tolyfe"_s, u"Toolify"_s}};
    EXPECT_TRUE(ReportTerms::apply({}, tolyfe, {u"听不清 Tolyfe"_s}, false).first.empty());
    EXPECT_EQ(ReportTerms::apply({}, tolyfe, {}, false).first, tolyfe);

    // A fix replaces what the outline said about the word, at the end.
    const std::vector<ReportCorrection> outline = {{u"midjorney"_s, u"Midjourny"_s}, {u"飞数"_s, u"飞书"_s}};
    const std::vector<ReportCorrection> fixed = {{u"飞数"_s, u"飞书"_s}, {u"Midjorney"_s, u"Midjourney"_s}};
    EXPECT_EQ(ReportTerms::apply({{u"Midjorney"_s, Kind::fix, u"Midjourney"_s, {}}}, outline, {}, false).first, fixed);

    // At most four notes are kept, the first ones.
    const QStringList six = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    EXPECT_EQ(ReportTerms::apply({}, {}, six, false).second, six.mid(0, 4));
}

TEST(ReportTerms, Keeps)
{
    // The first case below depends on the system's list of common words. Without it the test stops
    // here with a clear reason.
    ASSERT_TRUE(ReportWords::isCommonWord(u"light"_s)) << "the system word list (wamerican) is needed";
    const QSet<QString> none;
    // The sets hold lowercase words, while the cases ask about Light and a padded Tolyfe, so the
    // lookup has to trim and fold case first.
    const QSet<QString> fixedLight{u"light"_s};
    const QSet<QString> fixedGpt{u"gpt"_s};
    const QSet<QString> fixedTolyfe{u"tolyfe"_s};
    // The last two flags are whether verdicts were given at all and the expected answer. The set
    // is a pointer to one of the locals above, which live as long as the table.
    struct Case {
        QString wrong, right;
        const QSet<QString>* fixed;
        bool judged, keeps;
    } cases[] = {
        {u"Light"_s, u"Lite"_s, &fixedLight, true, false},   // a common word is no misheard name
        {u"Notion"_s, u"Figma"_s, &none, false, false},      // too far apart
        {u"chat gpt"_s, u"ChatGPT"_s, &none, false, true},   // no verdicts: kept
        {u"chat gpt"_s, u"ChatGPT"_s, &none, true, false},   // verdicts without a fix for it
        {u"chat gpt"_s, u"ChatGPT"_s, &fixedGpt, true, true},
        {u"飞数"_s, u"Feishu"_s, &none, true, true},         // no Latin letter in what was heard
        {u" Tolyfe\t"_s, u"Toolify"_s, &fixedTolyfe, true, true},
        {u"ChatGPT 4"_s, u"ChatGPT"_s, &none, false, false}, // holds the right form
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportTerms::keeps(c.wrong, c.right, *c.fixed, c.judged), c.keeps) << c.wrong.toStdString();
}
