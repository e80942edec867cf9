#include "summary/TimeBullets.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(TimeBullets, UniformTimesComeOffTheirBullets)
{
    const std::pair<QString, QString> cases[] = {
        {u"## A\n- [00:00:00] **A**: x\n- [00:00:00] **B**: y\n* [00:00:00] C"_s, u"## A\n- **A**: x\n- **B**: y\n* C"_s},
        {u"## A\n- [00:00:00] a\n- [00:00:00] b"_s, u"## A\n- [00:00:00] a\n- [00:00:00] b"_s},
        {u"- [00:01:00] a\n- [00:01:00] b\n- [00:02:00] c"_s, u"- [00:01:00] a\n- [00:01:00] b\n- [00:02:00] c"_s},
        {u"- [0:01:00] a\n- [00:01:00] b\n- [00:01:00] c"_s, u"- [0:01:00] a\n- [00:01:00] b\n- [00:01:00] c"_s},
        // Two in each of two sections: untouched; three in each: both rewritten.
        {u"## A\n- [00:05:00] a\n- [00:05:00] b\n## B\n- [00:05:00] c\n- [00:05:00] d"_s,
         u"## A\n- [00:05:00] a\n- [00:05:00] b\n## B\n- [00:05:00] c\n- [00:05:00] d"_s},
        {u"## A\n- [1:00:00] a\n- [1:00:00] b\n- [1:00:00] c\n## B\n  -  [00:00:09]   d\n- [00:00:09] e\n- [00:00:09] f\n"_s,
         u"## A\n- a\n- b\n- c\n## B\n  -  d\n- e\n- f\n"_s},
        // Numbered items and bare times are no bullets; text before the first heading is a section too.
        {u"# 标题\n1. [00:05:00] step\n[00:05:00] text\n- [00:05:00] x\n- [00:05:00] y\n- [00:05:00] z"_s,
         u"# 标题\n1. [00:05:00] step\n[00:05:00] text\n- x\n- y\n- z"_s},
        {u"### 小节\n- [00:00:01] a\n- [00:00:01] b\n### 另一节\n- [00:00:01] c"_s, u"### 小节\n- a\n- b\n### 另一节\n- c"_s},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TimeBullets::stripUniform(in), out) << in.toStdString();
}
