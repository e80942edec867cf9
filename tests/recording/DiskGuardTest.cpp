#include "recording/DiskGuard.h"
#include "recording/DiskRoom.h"

#include "support/TempHome.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Action = DiskGuard::Action;

TEST(DiskGuard, ActsByTheFreeRoom)
{
    const struct {
        qint64 free;
        bool screen;
        Action action;
    } cases[] = {
        {299'999'999, true, Action::stopRecording}, {299'999'999, false, Action::stopRecording},
        {300'000'000, true, Action::stopScreen},    {799'999'999, true, Action::stopScreen},
        {800'000'000, true, Action::low},           {799'999'999, false, Action::low},
        {1'999'999'999, false, Action::low},        {2'000'000'000, true, Action::ok},
        {DiskGuard::unknown, true, Action::ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskGuard::action(c.free, c.screen), c.action) << c.free << " " << c.screen;
}

TEST(DiskGuard, MeasuresTheVolumeAndCountsTheUnknownAsUnlimited)
{
    TempHome home;
    const qint64 free = DiskGuard::freeBytes(home.path());
    EXPECT_GT(free, 0);
    EXPECT_LT(free, DiskGuard::unknown);
    EXPECT_EQ(DiskGuard::freeBytes(home.path(u"no/such/folder"_s)), DiskGuard::unknown);
}

TEST(DiskRoom, ClassifiesTheRoomBeforeARecording)
{
    EXPECT_EQ(DiskRoom::hourCost(), 1'590'000'000);
    const struct {
        qint64 free;
        bool screen;
        DiskRoom room;
    } cases[] = {
        {2'999'999'999, true, DiskRoom::soundOnlyRoom()},
        {3'000'000'000, true, DiskRoom::shortOf(1)},
        {5'569'999'999, true, DiskRoom::shortOf(2)},
        {5'570'000'000, true, DiskRoom::inHours(5'570'000'000, 3)},
        {16'699'999'999, true, DiskRoom::inHours(16'699'999'999, 9)},
        {16'700'000'000, true, DiskRoom::plenty(16'700'000'000)},
        {1'999'999'999, false, DiskRoom::lowForSound(1'999'999'999)},
        {2'000'000'000, false, DiskRoom::hiddenRoom()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskRoom::classify(c.free, c.screen), c.room) << c.free;
    EXPECT_TRUE(DiskRoom::shortOf(1).needsAttention());
    EXPECT_TRUE(DiskRoom::lowForSound(1).needsAttention());
    EXPECT_TRUE(DiskRoom::soundOnlyRoom().needsAttention());
    EXPECT_FALSE(DiskRoom::plenty(1).needsAttention());
    EXPECT_FALSE(DiskRoom::inHours(1, 3).needsAttention());
    EXPECT_FALSE(DiskRoom::hiddenRoom().needsAttention());
}

TEST(DiskRoom, SizeTexts)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {999'999'999, "1000 MB"},       {1'000'000'000, "1.0 GB"}, {9'960'000'000, "10.0 GB"},
        {10'000'000'000, "10 GB"},      {12'500'000'000, "13 GB"}, {1'500'000'000'000, "1.5 TB"},
        {0, "0 MB"},                    {499'999, "0 MB"},         {500'000, "1 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskSpace::sizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}
