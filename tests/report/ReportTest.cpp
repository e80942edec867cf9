/*
 * Checks the operations that rewrite a report's texts: mapping them through a function, replacing
 * a phrase, and applying the report's own corrections. Each test starts from the full sample
 * report, changes a few fields where it needs to, and compares the result with its input. For
 * mapping, the two reports are also encoded to JSON and the trees walked side by side, so fields
 * are covered without being named one by one. Ids, kinds and the model must come through
 * unchanged, and a mapping that fails must give back the report it was given.
 */
#include "ReportSamples.h"

#include "base/Graphemes.h"
#include "base/JsonReader.h"
#include "vocabulary/ReplacementRules.h"
#include "report/ReportCoding.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// An empty text becomes «», so a mapped empty text can still be told from one that was skipped.
QString bracketed(const QString& text) { return u'«' + text + u'»'; }

// `kept` is a reference. Walk is an aggregate, so a temporary set given in braces lives as long as
// the walk; adding a constructor would end that.
struct Walk {
    const QSet<QString>& kept;
    int changed = 0;
    int unchanged = 0;

    // Every text of `after` is the bracketed text of `before`, except under a kept key.
    void compare(const QJsonValue& before, const QJsonValue& after, const QString& key, bool keep)
    {
        // Once set, `keep` stays set for everything below. Array elements are compared under the
        // key of their array, so a kept `notes` covers each string in its list.
        keep = keep || kept.contains(key);
        if (before.isString() && !keep) {
            EXPECT_EQ(after.toString(), bracketed(before.toString())) << key.toStdString();
            ++changed;
        } else if (before.isArray()) {
            // A failed ASSERT returns from this call alone: the branch ends here, while the loops
            // of the callers go on with their next value.
            ASSERT_TRUE(after.isArray()) << key.toStdString();
            ASSERT_EQ(before.toArray().size(), after.toArray().size()) << key.toStdString();
            for (qsizetype i = 0; i < before.toArray().size(); ++i)
                compare(before.toArray().at(i), after.toArray().at(i), key, keep);
        } else if (before.isObject()) {
            ASSERT_TRUE(after.isObject()) << key.toStdString();
            // QJsonObject gives its keys sorted, so the two lists can be compared directly. Keys
            // are never bracketed, even where their values are.
            EXPECT_EQ(before.toObject().keys(), after.toObject().keys()) << key.toStdString();
            for (const QString& k : before.toObject().keys())
                compare(before.toObject().value(k), after.toObject().value(k), k, keep);
        } else {
            // Numbers, booleans, nulls and kept strings must be identical; of these, just the
            // strings are counted.
            EXPECT_EQ(before, after) << key.toStdString();
            if (before.isString())
                ++unchanged;
        }
    }
};

}  // namespace

TEST(Report, MapTextsChangesEveryFreeTextAndNothingUnderUntouchedKeys)
{
    const Report report = ReportSamples::full();
    const Report mapped = report.mapTexts({}, bracketed);

    Walk walk{Report::untouchedKeys()};
    walk.compare(Json::parseObject(ReportCoding::encode(report)), Json::parseObject(ReportCoding::encode(mapped)),
                 QString(), false);
    // The lower bound shows that the walk reached the bulk of the sample. The count of kept
    // strings is exact, 22, so adding a block or a date to the sample means changing the sum
    // below.
    EXPECT_GT(walk.changed, 100);
    EXPECT_EQ(walk.unchanged, 2 + 13 + 5 + 2);  // ids, block kinds, dates, digest, model, language, the correction

    EXPECT_EQ(mapped.title, u"«怎样写出==好文章==»"_s);
    EXPECT_EQ(mapped.chapters.at(0).blocks.at(3).rows.at(1).at(1), u"«低»"_s);
    EXPECT_EQ(mapped.chapters.at(1).blocks.at(2).entries->at(1).tag, u"«»"_s);
    EXPECT_EQ(mapped.qa->segments->at(0).items.at(0).question, u"«还招人吗？»"_s);
    EXPECT_EQ(mapped.chapters.at(0).id, u"s1"_s);
    EXPECT_EQ(mapped.corrections, report.corrections);
    EXPECT_EQ(mapped.duration, report.duration);
    EXPECT_EQ(mapped.createdAt, report.createdAt);
}

TEST(Report, MapTextsKeepsTheCallersExtraKeys)
{
    const Report report = ReportSamples::full();
    const QSet<QString> extra{u"notes"_s, u"topic"_s};
    const Report mapped = report.mapTexts(extra, bracketed);

    // The walk gets the same extra keys as the mapping, so a bracket under `notes` or `topic`
    // fails. The question checked below sits in the same group as a kept topic and must still
    // change.
    Walk walk{Report::untouchedKeys() | extra};
    walk.compare(Json::parseObject(ReportCoding::encode(report)), Json::parseObject(ReportCoding::encode(mapped)),
                 QString(), false);
    EXPECT_EQ(mapped.notes, report.notes);
    EXPECT_EQ(mapped.qa->groups.at(0).topic, report.qa->groups.at(0).topic);
    EXPECT_EQ(mapped.qa->groups.at(0).items.at(0).question, u"«怎么定价？»"_s);
}

TEST(Report, MapTextsReturnsTheReportOnFailure)
{
    const Report report = ReportSamples::full();
    // The exception must not leave mapTexts; the caller gets an equal report instead.
    EXPECT_EQ(report.mapTexts({}, [](const QString&) -> QString { throw std::runtime_error("no"); }), report);

    Report unwritable = report;
    // JSON has no form for NaN. The mapper itself succeeds here, yet the title must come back
    // without brackets. NaN does not equal itself, hence isnan instead of a comparison of whole
    // reports.
    unwritable.duration = std::numeric_limits<double>::quiet_NaN();
    const Report mapped = unwritable.mapTexts({}, bracketed);
    EXPECT_TRUE(std::isnan(mapped.duration));
    EXPECT_EQ(mapped.title, report.title);
}

TEST(Report, ReplacingReachesFreeTextsOnly)
{
    Report report = ReportSamples::full();
    // The searched word is planted in an id and in the model, and is a block kind as well, so a
    // replacement that reached any of them would show.
    report.chapters.at(0).id = u"points"_s;
    report.chapters.at(0).title = u"Three Points"_s;
    report.model = u"points-model"_s;

    // The first argument is a list of terms split at the full-width comma. Case is ignored: "Three
    // Points" becomes "Three Tips".
    const Report replaced = report.replacing(u"points，要点"_s, u"Tips"_s);
    EXPECT_EQ(replaced.chapters.at(0).title, u"Three Tips"_s);
    EXPECT_EQ(replaced.qa->groups.at(0).items.at(0).points, QStringList{u"Tips一"_s});
    EXPECT_EQ(replaced.chapters.at(0).id, u"points"_s);
    EXPECT_EQ(replaced.chapters.at(0).blocks.at(0).kind, ReportBlock::Kind::points);
    EXPECT_EQ(replaced.model, u"points-model"_s);

    // Separators and blanks alone leave no term to search for, so nothing is replaced.
    EXPECT_EQ(report.replacing(u" 、, ；\n"_s, u"x"_s), report);
    EXPECT_EQ(report.replacing(u""_s, u"x"_s), report);
}

TEST(Report, UsableCorrections)
{
    struct Case {
        QString wrong;
        QString right;
        bool usable;
    };
    // The rows stand on both sides of each limit: 2 to 20 characters for the wrong text, 1 to 30
    // for the right one, with outer spaces and tabs not counted. Pairs that differ just in case
    // are refused. Characters are graphemes: e, U+0301 and x are three code units but two
    // characters, which is enough.
    const Case cases[] = {
        {u"欧拉奇"_s, u"Orlatch"_s, true},
        {u" 千问 "_s, u" Qwen\t"_s, true},
        {u"千"_s, u"Qwen"_s, false},
        {u"e\u0301x"_s, u"é"_s, true},
        {u"e\u0301"_s, u"x"_s, false},  // one character
        {QString(20, u'错'), u"对"_s, true},
        {QString(21, u'错'), u"对"_s, false},
        {u"ab"_s, QString(30, u'x'), true},
        {u"ab"_s, QString(31, u'x'), false},
        {u"ab"_s, u" \t "_s, false},
        {u"gpt"_s, u"GPT"_s, false},
        {u" Gpt"_s, u"GPT "_s, false},
        {u"a\n"_s, u"A"_s, true},  // a line break is not trimmed
    };
    Report report = ReportSamples::full();
    report.corrections.emplace();
    // Usable pairs are expected in report order and as written: " 千问 " keeps its spaces, since
    // trimming serves the check alone.
    std::vector<ReportCorrection> expected;
    for (const Case& c : cases) {
        report.corrections->push_back({c.wrong, c.right});
        if (c.usable)
            expected.push_back({c.wrong, c.right});
    }
    const auto usable = report.usableCorrections();
    EXPECT_EQ(usable, expected);

    report.corrections.reset();
    EXPECT_TRUE(report.usableCorrections().empty());
}

TEST(Report, ApplyingOwnCorrectionsLeavesNotesAndTheCorrectionsAlone)
{
    Report report = ReportSamples::full();
    report.title = u"欧拉奇 入门"_s;
    report.chapters.at(0).lede = u"用欧拉奇记笔记"_s;
    // The note quotes the wrong spelling on purpose; correcting it would destroy what it says.
    report.notes = QStringList{u"转写里写作欧拉奇"_s};
    report.corrections = std::vector<ReportCorrection>{{u"欧拉奇"_s, u"Orlatch"_s}, {u"千"_s, u"Qwen"_s}};

    const auto apply = [](const std::vector<ReplacementRule>& rules, const QString& text) {
        return ReplacementRules::apply(rules, text);
    };
    const Report fixed = report.applyingOwnCorrections(apply);
    EXPECT_EQ(fixed.title, u"Orlatch 入门"_s);
    EXPECT_EQ(fixed.chapters.at(0).lede, u"用Orlatch记笔记"_s);
    EXPECT_EQ(fixed.notes, report.notes);
    EXPECT_EQ(fixed.corrections, report.corrections);
    EXPECT_EQ(fixed.chapters.at(0).id, report.chapters.at(0).id);
    EXPECT_EQ(fixed.summaryDigest, report.summaryDigest);

    Report none = report;
    // Without corrections the report comes back equal to itself.
    none.corrections.reset();
    EXPECT_EQ(none.applyingOwnCorrections(apply), none);
}
