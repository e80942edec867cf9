#include "ai/NextSignal.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "support/Testing.h"

namespace {

class Sender : public QObject {
    Q_OBJECT

signals:
    void fired();
};

struct Waiter {
    int resumed = 0;
    std::optional<bool> fired;
};

QCoro::Task<> waitOnce(Sender* sender, Waiter* waiter)
{
    waiter->fired = co_await nextSignal(sender, &Sender::fired);
    ++waiter->resumed;
}

}  // namespace

TEST(NextSignal, TheWaiterResumesOnTheSignalOnce)
{
    auto sender = std::make_unique<Sender>();
    Waiter waiter;
    waitOnce(sender.get(), &waiter);
    EXPECT_EQ(waiter.resumed, 0);
    emit sender->fired();
    EXPECT_EQ(waiter.resumed, 1);
    EXPECT_EQ(waiter.fired, true);
    emit sender->fired();
    sender.reset();
    EXPECT_EQ(waiter.resumed, 1);
}

TEST(NextSignal, DestroyingTheObjectResumesTheWaiter)
{
    auto sender = std::make_unique<Sender>();
    Waiter waiter;
    waitOnce(sender.get(), &waiter);
    sender.reset();
    EXPECT_EQ(waiter.resumed, 1);
    EXPECT_EQ(waiter.fired, false);
}

TEST(NextSignal, NoObjectGivesFalseAtOnce)
{
    Waiter waiter;
    waitOnce(nullptr, &waiter);
    EXPECT_EQ(waiter.resumed, 1);
    EXPECT_EQ(waiter.fired, false);
}

#include "NextSignalTest.moc"
