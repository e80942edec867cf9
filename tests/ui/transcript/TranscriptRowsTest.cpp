// The rows of the transcript tab: what is attached to which paragraph, which
// paragraphs the marks-only review lists, the speaker labels, the translation
// lines, and the rows kept in place while the transcript changes under them.

#include "ui/session/models/TranscriptFilter.h"
#include "ui/session/models/TranscriptRows.h"

#include "core/L10n.h"
#include "library/TranscriptTranslation.h"

#include <QSignalSpy>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Kind = TranscriptRows::Kind;

namespace {

// Paragraphs every 10 s from 0, each 8 s long: "p0", "p1", …
std::vector<TranscriptParagraph> everyTen(int n)
{
    std::vector<TranscriptParagraph> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i * 10.0, i * 10.0 + 8, u"p%1"_s.arg(i)});
    return out;
}

std::vector<std::pair<Kind, double>> kinds(const std::vector<TranscriptRows::Row>& rows, bool review = false)
{
    std::vector<std::pair<Kind, double>> out;
    for (const auto& r : rows)
        if (review ? r.inReview : r.inFull)
            out.emplace_back(r.kind, r.start);
    return out;
}

std::vector<double> reviewed(const std::vector<TranscriptRows::Row>& rows)
{
    std::vector<double> out;
    for (const auto& r : rows)
        if (r.inReview && r.kind == Kind::paragraph)
            out.push_back(r.start);
    return out;
}

}  // namespace

TEST(TranscriptRowsTest, TheMarksOnlyReviewListsTheParagraphsAroundTheChosenMarks)
{
    const auto paragraphs = everyTen(40);
    const std::vector<Mark> marks = {{100, u""_s, MarkKind::key}, {300, u"why"_s, MarkKind::question}};
    struct Case {
        std::vector<Mark> marks;
        std::optional<MarkKind> filter;
        std::vector<double> shown;
    };
    const Case cases[] = {
        // 80–125 s and 280–325 s: the paragraphs that overlap them.
        {marks, std::nullopt, {80, 90, 100, 110, 120, 280, 290, 300, 310, 320}},
        {marks, MarkKind::question, {280, 290, 300, 310, 320}},
        {marks, MarkKind::quote, {}},  // marks, none of that kind: nothing
        {{}, std::nullopt, {}},        // filled below: every paragraph
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        TranscriptRows::Input in;
        in.paragraphs = paragraphs;
        in.marks = cases[c].marks;
        in.markFilter = cases[c].filter;
        std::vector<double> expected = cases[c].shown;
        if (cases[c].marks.empty())
            for (const auto& p : paragraphs)
                expected.push_back(p.start);
        const auto rows = TranscriptRows::build(in);
        EXPECT_EQ(reviewed(rows), expected) << "case " << c;
    }

    // A gap line between the two groups, none before the first; the whole transcript has none.
    TranscriptRows::Input in;
    in.paragraphs = paragraphs;
    in.marks = marks;
    const auto rows = TranscriptRows::build(in);
    std::vector<double> gaps;
    for (const auto& r : rows)
        if (r.kind == Kind::gap) {
            EXPECT_TRUE(r.inReview);
            EXPECT_FALSE(r.inFull);
            gaps.push_back(r.start);
        }
    EXPECT_EQ(gaps, std::vector<double>{280});
}

TEST(TranscriptRowsTest, PausesSlidesAndMarksGoToTheirParagraphsInRowOrder)
{
    TranscriptRows::Input in;
    in.paragraphs = everyTen(5);  // 0 … 48 s
    in.pauses = {{-5, 60}, {20.4, 89}, {20.45, 90}, {30, 20}, {60, 300}};
    in.slides = {{45, u"b"_s, u""_s}, {3, u"a"_s, u""_s}, {500, u"c"_s, u""_s}};
    in.marks = {{25, u"n"_s, MarkKind::quote}, {-1, u""_s, std::nullopt}, {25, u""_s, MarkKind::lookup}};
    in.translation = TranscriptTranslation{u"es"_s, {{20, u"p2"_s, u"p2 es"_s}, {30, u"old"_s, u"p3 es"_s}}};
    L10n::useInterfaceLanguage(false);
    const auto rows = TranscriptRows::build(in);
    const std::vector<std::pair<Kind, double>> expected = {
        {Kind::slides, 0},      {Kind::paragraph, 0},   {Kind::mark, 0},         // the mark before all
        {Kind::paragraph, 10},  {Kind::pause, 20},      {Kind::pause, 20},       // 0.4 s into p2 shows above it
        {Kind::paragraph, 20},  {Kind::translation, 20}, {Kind::mark, 20}, {Kind::mark, 20},
        {Kind::pause, 30},      {Kind::paragraph, 30},                           // changed since: no translation
        {Kind::slides, 40},     {Kind::paragraph, 40}};                          // 45 s and after the end
    EXPECT_EQ(kinds(rows), expected);
    QStringList pauses;
    for (const auto& r : rows)
        if (r.kind == Kind::pause)
            pauses << r.text;
    EXPECT_EQ(pauses, (QStringList{u"录音在这里暂停了 1 分钟"_s, u"录音在这里暂停了 2 分钟"_s,
                                   u"录音在这里暂停了 1 分钟"_s}));
    EXPECT_EQ(TranscriptRows::pauseText(150, true), u"录音在这里暂停了 3 min"_s);  // the key; English reads its own
    for (const auto& r : rows)
        if (r.kind == Kind::slides && r.start == 40) {
            ASSERT_EQ(r.slides.size(), 2u);
            EXPECT_EQ(r.slides[1].file, u"c"_s);
        }

    // Raw text and the paragraph being edited carry no translation line.
    in.showRaw = true;
    for (const auto& r : TranscriptRows::build(in))
        EXPECT_NE(r.kind, Kind::translation);
    in.showRaw = false;
    in.editingStart = 20;
    for (const auto& r : TranscriptRows::build(in))
        EXPECT_NE(r.kind, Kind::translation);
}

TEST(TranscriptRowsTest, MarkLabelsNameTheKindTheTimeAndTheNote)
{
    struct Case {
        Mark mark;
        QString label;
    };
    const Case cases[] = {{{65, u"好句子"_s, MarkKind::quote}, u"金句 01:05：\u2068好句子\u2069"_s},
                          {{3700, u""_s, std::nullopt}, u"你的标记 1:01:40"_s},
                          {{10, u"x"_s, MarkKind::key}, u"你的标记 00:10：\u2068x\u2069"_s}};
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptRows::markLabel(c.mark), c.label) << c.label.toStdString();
}

TEST(TranscriptRowsTest, ASpeakerLabelMarksEachChangeOfSpeakerInTheListShown)
{
    const auto paragraphs = everyTen(12);
    // Paragraphs 0–1 and 3–11 by A, paragraph 2 by B; the review shows 0 … 3 and 9 … 11.
    std::map<double, QString> ids;
    for (const auto& p : paragraphs)
        ids[p.start] = p.start == 20 ? u"B"_s : u"A"_s;
    TranscriptRows::Input in;
    in.paragraphs = paragraphs;
    in.speakers = SpeakerFile{};
    in.speakers->names.insert(u"A"_s, u"Lee"_s);
    in.speakerIDs = ids;
    in.speakerOrder = {u"A"_s, u"B"_s};
    in.marks = {{10, u""_s, std::nullopt}, {110, u""_s, std::nullopt}};
    const auto rows = TranscriptRows::build(in);
    std::vector<double> full, review;
    QStringList names;
    for (const auto& r : rows)
        if (r.kind == Kind::speaker) {
            if (r.inFull) {
                full.push_back(r.start);
                names << r.speakerName;
            }
            if (r.inReview)
                review.push_back(r.start);
        }
    EXPECT_EQ(full, (std::vector<double>{0, 20, 30}));
    EXPECT_EQ(names, (QStringList{u"Lee"_s, u"说话人 2"_s, u"Lee"_s}));
    // The review shows 0–30 s and 90–110 s: A, B, A, then A again after the gap (same speaker: no label).
    EXPECT_EQ(review, (std::vector<double>{0, 20, 30}));

    // Paragraph 9 by B: after the gap the speaker differs from the last shown one.
    in.speakerIDs[90] = u"B"_s;
    review.clear();
    for (const auto& r : TranscriptRows::build(in))
        if (r.kind == Kind::speaker && r.inReview)
            review.push_back(r.start);
    EXPECT_EQ(review, (std::vector<double>{0, 20, 30, 90, 100}));

    // One speaker, or no speaker file: no labels.
    in.speakerOrder = {u"A"_s};
    for (const auto& r : TranscriptRows::build(in))
        EXPECT_NE(r.kind, Kind::speaker);
}

TEST(TranscriptRowsTest, AChangedParagraphRepaintsItsRowAloneAndNewRowsAreInserted)
{
    TranscriptRows rows;
    TranscriptFilter filter(rows);
    TranscriptRows::Input in;
    in.paragraphs = everyTen(200);
    in.marks = {{500, u""_s, std::nullopt}};
    rows.setInput(in);
    ASSERT_EQ(rows.count(), 201);

    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    in.paragraphs[120].text = u"rewritten by the proofreader"_s;
    rows.setInput(in);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), rows.paragraphRow(1200));
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), rows.paragraphRow(1200));
    EXPECT_EQ(reset.size() + inserted.size() + removed.size(), 0);

    // A slide under paragraph 130: one row inserted there, the others untouched.
    changed.clear();
    in.slides = {{1301, u"s"_s, u""_s}};
    rows.setInput(in);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), rows.paragraphRow(1300) - 1);
    EXPECT_EQ(changed.size() + reset.size() + removed.size(), 0);

    // The marks-only filter lists the review's rows of the same model.
    filter.setOnlyMarks(true);
    EXPECT_EQ(filter.paragraphStarts(), (std::vector<double>{480, 490, 500, 510, 520}));
    EXPECT_EQ(filter.paragraphRow(490), 1);
    EXPECT_EQ(filter.paragraphRow(1200), -1);
    filter.setOnlyMarks(false);
    EXPECT_EQ(filter.count(), 202);
}
