// Many changes in one turn of the event loop, one piece of work after them.

#include "base/NextTurn.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Source : public QObject {
    Q_OBJECT
signals:
    void one();
    void other(int);
};

void nextTurns(int turns)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

TEST(NextTurn, ManyAsksInATurnRunTheWorkOnceOnTheNext)
{
    const struct {
        const char* what;
        int asks;      // within one turn
        bool now;      // then the work at once
        int runsSoon;  // runs before the next turn
        int runs;      // runs after it
    } cases[] = {
        {"nothing asked", 0, false, 0, 0},
        {"one ask", 1, false, 0, 1},
        {"many asks", 5, false, 0, 1},
        {"asked, then at once", 3, true, 1, 1},
    };
    for (const auto& c : cases) {
        QObject owner;
        int runs = 0;
        NextTurn turn(owner, [&] { ++runs; });
        for (int i = 0; i < c.asks; ++i)
            turn.ask();
        if (c.now)
            turn.now();
        EXPECT_EQ(runs, c.runsSoon) << c.what;
        nextTurns(3);
        EXPECT_EQ(runs, c.runs) << c.what;
        EXPECT_FALSE(turn.asked()) << c.what;
        // Asked again later, it runs again.
        turn.ask();
        nextTurns(3);
        EXPECT_EQ(runs, c.runs + 1) << c.what;
    }
}

TEST(NextTurn, FollowsSignalsAndNeverRunsAfterItsOwner)
{
    Source source;
    int runs = 0;
    {
        auto owner = std::make_unique<QObject>();
        NextTurn turn(*owner, [&] { ++runs; });
        turn.follow(&source, &Source::one, &Source::other);
        emit source.one();
        emit source.other(2);
        emit source.one();
        nextTurns(3);
        EXPECT_EQ(runs, 1);
        emit source.other(3);
        owner.reset();  // gone before its turn came
    }
    nextTurns(3);
    EXPECT_EQ(runs, 1);
    emit source.one();  // the connections went with the owner
    nextTurns(3);
    EXPECT_EQ(runs, 1);
}

#include "NextTurnTest.moc"
