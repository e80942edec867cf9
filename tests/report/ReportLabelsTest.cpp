/*
 * Checks the fixed wording of the report page in each language and the tables it is drawn from.
 * Labels start from an English and a Chinese text; other languages look up a translation by the
 * English one and fall back to it. Lengths, introductions and footnotes are templates filled with
 * numbers, so their rounding and their choice of wording are tested with exact results. The last
 * test holds the translation tables and the labels together: a new or changed label needs an entry
 * in every table.
 */
#include "report/ReportChapter.h"
#include "report/ReportLabels.h"
#include "report/ReportTranslations.h"

#include "support/Testing.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

ReportLabels labels(WriteLanguage language) { return ReportLabels{language}; }

}  // namespace

TEST(ReportLabels, PickByLanguage)
{
    EXPECT_EQ(labels(WriteLanguage::zh).expandAll(), u"全部展开"_s);
    EXPECT_EQ(labels(WriteLanguage::zhHant).expandAll(), u"全部展開"_s);
    EXPECT_EQ(labels(WriteLanguage::en).expandAll(), u"Expand all"_s);
    EXPECT_EQ(labels(WriteLanguage::ja).qa(), u"質疑応答"_s);
    EXPECT_EQ(labels(WriteLanguage::ja).expandAll(), u"すべて開く"_s);
    EXPECT_EQ(labels(WriteLanguage::ja).pick(u"Share"_s, u"分享"_s), u"Share"_s);  // no entry: English
    EXPECT_EQ(labels(WriteLanguage::ar).qa(), u"Q&A"_s);              // no table: English
    EXPECT_EQ(labels(WriteLanguage::ko).questionsFact(), u"개 질문"_s);
    EXPECT_EQ(labels(WriteLanguage::de).minutes(), u"Min."_s);
    // The sentence is put together around the app's name, and each language brings its own spaces
    // in the two halves. Trimming a label would therefore join words, which is why closing spaces
    // are part of the expected text.
    EXPECT_EQ(labels(WriteLanguage::es).writtenBy() + u"Orlatch"_s + labels(WriteLanguage::es).fromTranscript(),
              u"Este informe lo escribió Orlatch a partir de la transcripción de la grabación. "_s);
    EXPECT_EQ(labels(WriteLanguage::ja).fromTranscript(), u" が録音の文字起こしをもとに作成しました。"_s);
    EXPECT_EQ(labels(WriteLanguage::en).writtenBy() + u"Orlatch"_s + labels(WriteLanguage::en).fromTranscript(),
              u"This report was written by Orlatch from the recording’s transcript. "_s);
    EXPECT_EQ(labels(WriteLanguage::zh).promo(), u"在这台电脑上录下分享和会议，整理成这样的报告。"_s);
    EXPECT_EQ(labels(WriteLanguage::zh).sharedNotice(), u"本页由 Orlatch 用户分享，内容不代表 Orlatch 观点。"_s);
    // The flag chooses between the two base languages only: true gives English and false
    // simplified Chinese.
    EXPECT_EQ(ReportLabels::languageFor(true), WriteLanguage::en);
    EXPECT_EQ(ReportLabels::languageFor(false), WriteLanguage::zh);

    // Texts already stored in a report are looked up as well. French is found by the English text
    // and traditional Chinese by the simplified one, while English leaves a Chinese text as it is.
    EXPECT_EQ(labels(WriteLanguage::fr).localized(u"Key point"_s), u"Essentiel"_s);
    EXPECT_EQ(labels(WriteLanguage::zhHant).localized(u"实验成功"_s), u"實驗成功"_s);
    EXPECT_EQ(labels(WriteLanguage::en).localized(u"重点"_s), u"重点"_s);
}

TEST(ReportLabels, Length)
{
    // Minutes are rounded, so 89 s is one minute and 90 s is two. The unit is chosen before
    // rounding: 3599 s still counts in minutes and shows as 60. From 3600 s on, hours go in steps
    // of a half, so 6300 s, or 1.75 h, becomes 2. Zero, negative and NaN lengths show the smallest
    // value, one minute, and 1e12 s is clamped to 15,768,000 hours.
    struct Case {
        double seconds;
        QString english;
    } cases[] = {
        {30, u"about 1 min"_s},   {89, u"about 1 min"_s},   {90, u"about 2 min"_s},
        {3599, u"about 60 min"_s}, {3600, u"about 1 h"_s},  {5400, u"about 1.5 h"_s},
        {6300, u"about 2 h"_s},   {0, u"about 1 min"_s},   {-100, u"about 1 min"_s},
        {1e12, u"about 15768000 h"_s}, {std::numeric_limits<double>::quiet_NaN(), u"about 1 min"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(WriteLanguage::en).length(c.seconds), c.english) << c.seconds;
    EXPECT_EQ(labels(WriteLanguage::zh).length(5400), u"约 1.5 小时"_s);
    EXPECT_EQ(labels(WriteLanguage::zhHant).length(180), u"約 3 分鐘"_s);
    EXPECT_EQ(labels(WriteLanguage::fr).length(180), u"environ 3 min"_s);
}

TEST(ReportLabels, TemplatesAndNumbers)
{
    // The parts are named only when there are two or more; with a single title the sentence is the
    // same as with none.
    const QStringList two{u"预备问题"_s, u"现场提问"_s};
    EXPECT_EQ(labels(WriteLanguage::zh).qaIntro(42, two),
              u"共 42 个问题，按现场顺序分 2 段：预备问题、现场提问。重复的问题已合并，可以搜索关键词或按标签筛选。"_s);
    EXPECT_EQ(labels(WriteLanguage::zh).qaIntro(42, {u"预备问题"_s}),
              u"共 42 个问题。重复的问题已合并，可以搜索关键词或按标签筛选。"_s);
    EXPECT_TRUE(labels(WriteLanguage::zhHant).qaIntro(3, {}).startsWith(u"共 3 個問題。"_s));
    EXPECT_EQ(labels(WriteLanguage::en).qaIntro(42, two),
              u"42 questions in 2 parts, in the order they came up. Search, or filter by tag."_s);
    EXPECT_EQ(labels(WriteLanguage::en).qaIntro(1, {}), u"1 questions. Search, or filter by tag."_s);
    EXPECT_EQ(labels(WriteLanguage::ko).qaIntro(5, {}), u"질문 5개. 검색하거나 태그로 걸러 보세요."_s);

    // The footnote takes its years from the date it is given. Noon UTC on the third of January
    // lies in 2025 in every time zone, so the expected years do not depend on the machine.
    const QDateTime january(QDate(2025, 1, 3), QTime(12, 0), QTimeZone::utc());
    EXPECT_TRUE(labels(WriteLanguage::zh).footnote(january).contains(u"「去年」指 2024 年，「今年」指 2025 年。"_s));
    EXPECT_TRUE(labels(WriteLanguage::en).footnote(january).endsWith(
        u"\"last year\" means 2024 and \"this year\" 2025."_s));

    // Chinese words are used from 1 to 19; zero, negative numbers and 20 stay digits.
    const std::pair<qint64, QString> chinese[] = {{1, u"一"_s}, {9, u"九"_s}, {10, u"十"_s}, {12, u"十二"_s},
                                                  {19, u"十九"_s}, {20, u"20"_s}, {0, u"0"_s}, {-3, u"-3"_s}};
    for (const auto& [n, text] : chinese)
        EXPECT_EQ(labels(WriteLanguage::zh).number(n), text) << n;
    EXPECT_EQ(labels(WriteLanguage::en).number(12), u"12"_s);

    // Marks carry their kind as a Chinese text, which is the key for the translation. An unknown
    // kind is returned unchanged, so it still shows.
    EXPECT_EQ(labels(WriteLanguage::en).markKind(u"金句"_s), u"Quote"_s);
    EXPECT_EQ(labels(WriteLanguage::zh).markKind(u"金句"_s), u"金句"_s);
    EXPECT_EQ(labels(WriteLanguage::en).markKind(u"随便"_s), u"随便"_s);
    EXPECT_EQ(labels(WriteLanguage::es).markKind(u"重点"_s), u"Clave"_s);
}

TEST(ReportTranslations, EveryLanguageTranslatesEveryPageLabel)
{
    // The English texts the page asks for, as ReportLabels passes them.
    const ReportLabels en{WriteLanguage::en};
    // Labels without numbers are read through their methods. The templates are spelled out because
    // the methods return them already filled in; a change to their wording has to be made here as
    // well.
    QStringList keys{en.lengthFact(), en.questionsFact(), en.partsFact(), en.qa(), en.takeaways(), en.talk(),
                     en.myMarkers(), en.toolsHeading(), en.toolsNav(), en.openHeading(), en.openLede(), en.search(),
                     en.allTags(), en.expandAll(), en.collapseAll(), en.noMatch(), en.inOneLine(), en.timelineHint(),
                     en.playHere(), en.myMarker(), en.promo(), en.tryIt(), en.sharedNotice(), en.reportPage(),
                     en.writtenBy(), en.fromTranscript(), en.disclaimer(), en.showing(), en.minutes(), en.result(),
                     en.calculatorHint(), en.wrapUp(), en.recap(),
                     u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s,
                     u"{n} questions. Search, or filter by tag."_s, u"about {n} h"_s, u"about {n} min"_s,
                     u"Written from the transcript, not a full transcript; misheard words were fixed from context. "
                     u"Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s};
    for (const QString& kind : {u"重点"_s, u"金句"_s, u"待查"_s, u"疑问"_s})
        keys.push_back(en.markKind(kind));
    keys += ReportBlock::calloutTags(true);
    static const QRegularExpression placeholder(u"\\{\\w+\\}"_s);
    // Sorting lets a translation put its placeholders in another order, but each must occur as
    // often as in the English text. A lost {n} would drop the number from the page, and a
    // misspelled one would be shown as it stands.
    const auto placeholders = [](const QString& s) {
        QStringList out;
        for (auto it = placeholder.globalMatch(s); it.hasNext();)
            out.push_back(it.next().captured());
        out.sort();
        return out;
    };
    // These are the languages with a table of their own. Chinese and English need none, as both
    // texts come with each label.
    for (const WriteLanguage language : {WriteLanguage::es, WriteLanguage::fr, WriteLanguage::de, WriteLanguage::it,
                                         WriteLanguage::pt, WriteLanguage::ja, WriteLanguage::ko}) {
        const auto& map = ReportTranslations::entries(language);
        // Comparing whole sets catches a missing translation and also an entry left behind after
        // its label was changed or removed.
        EXPECT_EQ(QSet<QString>(map.keyBegin(), map.keyEnd()), QSet<QString>(keys.begin(), keys.end()))
            << WriteLanguages::code(language).toStdString();
        for (auto it = map.begin(); it != map.end(); ++it) {
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
            EXPECT_EQ(placeholders(it.value()), placeholders(it.key())) << it.key().toStdString();
        }
    }
    // A language without a table yields an empty map, which is what makes the fallback to English
    // work.
    EXPECT_TRUE(ReportTranslations::entries(WriteLanguage::ar).isEmpty());
}
