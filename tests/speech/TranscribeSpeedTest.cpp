#include "speech/TranscribeSpeed.h"

#include "support/TempHome.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;

// Job texts say what this machine took last time, not a figure of another machine:
// nothing before a measure, and a short file's start-up measures nothing.
TEST(TranscribeSpeed, TheEstimateFollowsWhatThisMachineTook)
{
    TempHome home;
    EXPECT_FALSE(TranscribeSpeed::measured());
    EXPECT_EQ(TranscribeSpeed::status(u"正在转写"_s, 7200), u"正在转写…"_s);

    TranscribeSpeed::record(10, 30);  // too short to tell
    EXPECT_FALSE(TranscribeSpeed::measured());

    // Two hours of sound took 20 min 12 s.
    TranscribeSpeed::record(7200, 1212);
    const struct {
        double sound;
        QString said;
    } cases[] = {
        {7200, u"这台电脑上大约要 20 分钟"_s},
        {120, u"这台电脑上不到一分钟"_s},
        {6 * 3600.0, u"这台电脑上大约要 1 小时 1 分钟"_s},
        {0, {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(TranscribeSpeed::estimate(k.sound), k.said) << k.sound;
    EXPECT_EQ(TranscribeSpeed::status(u"正在转写"_s, 7200), u"正在转写（这台电脑上大约要 20 分钟）…"_s);
}
