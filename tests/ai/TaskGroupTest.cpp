#include "ai/TaskGroup.h"

#include "support/Await.h"

#include "support/Testing.h"

#include <QTimer>

#include <coroutine>
#include <memory>

namespace {

// Waits `ms` on the event loop, or ends early with RequestCancelled when `cancel` is cancelled.
struct Delay {
    int ms;
    CancelToken cancel;
    std::shared_ptr<QTimer> timer = std::make_shared<QTimer>();
    bool cancelled = false;
    int hook = 0;

    bool await_ready() const { return cancel.isCancelled(); }
    void await_suspend(std::coroutine_handle<> h)
    {
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, [this, h] {
            cancel.forget(hook);
            h.resume();
        });
        hook = cancel.onCancel([this, h] {
            timer->stop();
            cancelled = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        });
        timer->start(ms);
    }
    void await_resume() const
    {
        if (cancelled || cancel.isCancelled())
            throw RequestCancelled();
    }
};

struct Trail {
    std::vector<int> finished;
    std::vector<int> cancelled;
};

QCoro::Task<int> child(int key, int ms, bool fails, CancelToken cancel, std::shared_ptr<Trail> trail)
{
    try {
        co_await Delay{ms, cancel};
    } catch (const RequestCancelled&) {
        trail->cancelled.push_back(key);
        throw;
    }
    if (fails)
        throw std::runtime_error("child failed");
    trail->finished.push_back(key);
    co_return key * 10;
}

QCoro::Task<std::vector<int>> collect(std::vector<std::pair<int, bool>> children, std::shared_ptr<Trail> trail,
                                      CancelToken parent = {})
{
    TaskGroup<int> group(parent);
    for (size_t i = 0; i < children.size(); ++i) {
        const auto [ms, fails] = children[i];
        group.start(int(i), [=](CancelToken t) { return child(int(i), ms, fails, t, trail); });
    }
    std::vector<int> out;
    while (auto r = co_await group.next())
        out.push_back(r->second);
    co_return out;
}

}  // namespace

TEST(TaskGroup, ResultsInFinishingOrder)
{
    auto trail = std::make_shared<Trail>();
    EXPECT_EQ(await(collect({{300, false}, {20, false}, {150, false}}, trail)), (std::vector<int>{10, 20, 0}));
    EXPECT_TRUE(await(collect({}, trail)).empty());
}

TEST(TaskGroup, AFailureCancelsTheOthersAndWaitsForThem)
{
    auto trail = std::make_shared<Trail>();
    EXPECT_THROW(await(collect({{5000, false}, {30, true}, {5000, false}}, trail)), std::runtime_error);
    // Both slow children were stopped, and had ended, before the failure reached the parent.
    EXPECT_EQ(trail->cancelled, (std::vector<int>{0, 2}));
    EXPECT_TRUE(trail->finished.empty());

    // A parent token cancelled from outside reaches the children.
    auto outside = std::make_shared<Trail>();
    CancelToken parent;
    QTimer::singleShot(30, [parent] { parent.cancel(); });
    EXPECT_THROW(await(collect({{5000, false}, {5000, false}}, outside, parent)), RequestCancelled);
    EXPECT_EQ(outside->cancelled.size(), 2u);
}

TEST(TaskGroup, CancelAndWait)
{
    auto trail = std::make_shared<Trail>();
    auto run = [](std::shared_ptr<Trail> t) -> QCoro::Task<int> {
        TaskGroup<int> group;
        group.start(0, [t](CancelToken c) { return child(0, 5000, false, c, t); });
        co_await group.cancelAndWait();
        co_return group.running();
    };
    EXPECT_EQ(await(run(trail)), 0);
    EXPECT_EQ(trail->cancelled, std::vector<int>{0});

    CancelToken token;
    CancelToken child = token.child();
    int calls = 0;
    child.onCancel([&] { ++calls; });
    token.cancel();
    token.cancel();
    EXPECT_TRUE(child.isCancelled());
    EXPECT_EQ(calls, 1);
    token.onCancel([&] { ++calls; });  // already cancelled: runs at once
    EXPECT_EQ(calls, 2);
}
