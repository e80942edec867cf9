/*
 * Compares the JSON text written for report blocks, character for character, with literal strings.
 * Each case holds one block with few fields set, which shows what is left out, what is written
 * empty and what changes its form. Keys are expected in alphabetical order with no spaces between
 * tokens.
 */
#include "report/ReportVocabulary.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(ReportVocabulary, BlocksJSON)
{
    using Kind = ReportBlock::Kind;
    auto make = [](Kind kind) {
        ReportBlock b;
        b.kind = kind;
        return b;
    };
    ReportBlock points = make(Kind::points);
    points.items = {u"a"_s, u"b"_s};
    ReportBlock callout = make(Kind::callout);
    callout.tag = u"案例"_s;
    callout.text = u"x"_s;
    ReportBlock emptyTag = make(Kind::callout);
    // A callout drops an empty tag and an empty text, so just the kind is left.
    emptyTag.tag = QString();
    ReportBlock methods = make(Kind::methods);
    methods.items = {u"不写"_s};
    // The entries are written under `items`; the block's own `items` text does not appear. 75
    // seconds become 00:01:15, and here an empty tag is written, unlike in a callout.
    methods.entries = std::vector<ReportEntry>{{u"看站"_s, u"t"_s, QString(), 75}};
    ReportBlock timeline = make(Kind::timeline);
    // The same first field that is `name` for methods is written as `when` here, and the missing
    // time is left out.
    timeline.entries = std::vector<ReportEntry>{{u"2025-07 ~ 11"_s, u"t"_s, QString(), std::nullopt}};
    ReportBlock calculator = make(Kind::calculator);
    calculator.inputs = {{u"率"_s, u"注册"_s, 30, 1, 100, 1, true}};
    ReportBlock ratio = make(Kind::ratio);
    ratio.parts = {{u"产品"_s, 50}};
    // Steps without entries get no `items` key, while the table below writes its empty header and
    // rows.
    ReportBlock steps = make(Kind::steps);
    ReportBlock table = make(Kind::table);
    table.title = u"A/B"_s;
    ReportBlock compare = make(Kind::compare);
    // 3661 = 3600 + 60 + 1, hence 01:01:01.
    compare.time = 3661;

    const std::pair<ReportBlock, QString> cases[] = {
        {points, u"{\"blocks\":[{\"items\":[\"a\",\"b\"],\"kind\":\"points\"}]}"_s},
        {callout, u"{\"blocks\":[{\"kind\":\"callout\",\"tag\":\"案例\",\"text\":\"x\"}]}"_s},
        {emptyTag, u"{\"blocks\":[{\"kind\":\"callout\"}]}"_s},
        {methods, u"{\"blocks\":[{\"items\":[{\"name\":\"看站\",\"tag\":\"\",\"text\":\"t\",\"time\":\"00:01:15\"}],\"kind\":\"methods\"}]}"_s},
        {timeline, u"{\"blocks\":[{\"items\":[{\"text\":\"t\",\"when\":\"2025-07 ~ 11\"}],\"kind\":\"timeline\"}]}"_s},
        {calculator, u"{\"blocks\":[{\"inputs\":[{\"label\":\"率\",\"max\":100,\"min\":1,\"percent\":true,\"stage\":\"注册\",\"step\":1,\"value\":30}],\"kind\":\"calculator\",\"resultLabel\":\"\"}]}"_s},
        {ratio, u"{\"blocks\":[{\"kind\":\"ratio\",\"parts\":[{\"label\":\"产品\",\"percent\":50}]}]}"_s},
        {steps, u"{\"blocks\":[{\"kind\":\"steps\"}]}"_s},
        {table, u"{\"blocks\":[{\"header\":[],\"kind\":\"table\",\"rows\":[],\"title\":\"A/B\"}]}"_s},
        {compare, u"{\"blocks\":[{\"cards\":[],\"kind\":\"compare\",\"time\":\"01:01:01\"}]}"_s},
    };
    for (const auto& [block, json] : cases)
        EXPECT_EQ(ReportVocabulary::blocksJSON({block}), json);
    EXPECT_EQ(ReportVocabulary::blocksJSON({}), u"{\"blocks\":[]}"_s);
}
