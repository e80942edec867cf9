#include "base/Background.h"

#include "support/Await.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace Qt::StringLiterals;

// Work of ours that waits takes none of Qt's own pool: the main thread waits on that pool while it
// paints, so on a machine of two cores two waits of ours stopped the window (a display that never
// answered, asked from the settings page).
TEST(Background, WorkThatWaitsLeavesQtsOwnPoolFree)
{
    const int qtThreads = QThreadPool::globalInstance()->maxThreadCount();
    QSemaphore started;
    QSemaphore gate;
    std::atomic<int> ended{0};
    std::vector<QCoro::Task<>> waiting;
    for (int i = 0; i <= qtThreads; ++i)
        waiting.push_back([](QSemaphore& began, QSemaphore& held, std::atomic<int>& done) -> QCoro::Task<> {
            auto work = inBackground([&] {
                began.release();
                held.acquire();
            });
            co_await std::move(work);
            ++done;
        }(started, gate, ended));
    ASSERT_TRUE(waitUntil([&] { return started.available() == qtThreads + 1; }))
        << "the waiting work did not all start: " << started.available() << " of " << qtThreads + 1;

    // Qt's own short work, as painting hands it out, still runs.
    QFuture<int> qts = QtConcurrent::run(QThreadPool::globalInstance(), [] { return 7; });
    EXPECT_TRUE(waitUntil([&] { return qts.isFinished(); })) << "Qt's pool is held by work of ours";

    gate.release(qtThreads + 1);
    EXPECT_TRUE(waitUntil([&] { return ended.load() == qtThreads + 1; }));
}

namespace {

// Uses of Qt's global pool in the app's sources, and QtConcurrent runs that name no pool.
QStringList usesOfQtsPool(const QString& source)
{
    static const QRegularExpression global(uR"(QThreadPool::globalInstance\(\))"_s);
    static const QRegularExpression bareRun(uR"(QtConcurrent::run\(\s*(\[|&\w+::))"_s);
    QStringList out;
    for (const QRegularExpression* form : {&global, &bareRun})
        for (auto it = form->globalMatch(source); it.hasNext();)
            out << it.next().captured(0);
    return out;
}

}  // namespace

TEST(Background, TheFormsThatUseQtsPoolAreFound)
{
    const struct {
        const char* code;
        int found;
    } cases[] = {
        {"QThreadPool::globalInstance()->start([] {});", 1},
        {"auto f = QtConcurrent::run([file] { return read(file); });", 1},
        {"auto f = QtConcurrent::run(&Model::verify, a, b);", 1},
        {"auto f = QtConcurrent::run(backgroundPool(), [file] { return read(file); });", 0},
        {"auto f = QtConcurrent::run(&worker_, [this] { return go(); });", 0},
        {"backgroundPool()->start([] {});", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usesOfQtsPool(QString::fromUtf8(c.code)).size(), c.found) << c.code;
}

TEST(Background, TheAppsSourcesLeaveQtsPoolToQt)
{
    QStringList found;
    bool read = false;
    for (QDirIterator it(QStringLiteral(ORLATCH_SOURCE_DIR), {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        read = read || file.fileName().endsWith(u"/base/Background.h"_s);
        for (const QString& use : usesOfQtsPool(QString::fromUtf8(file.readAll())))
            found << file.fileName() + u": "_s + use;
    }
    EXPECT_TRUE(read) << "the sources were not found under " << ORLATCH_SOURCE_DIR;
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The end of each main waits for the pool's work (the application and Qt's globals go next), and
// work that hangs holds the exit only as long as the limit.
TEST(Background, TheEndOfMainWaitsForThePoolsWorkWithinItsLimit)
{
    std::atomic<bool> ended{false};
    backgroundPool()->start([&ended] {
        QThread::msleep(300);
        ended = true;
    });
    settleBackgroundWork(std::chrono::seconds(60));
    EXPECT_TRUE(ended);

    QSemaphore hung;
    std::atomic<bool> released{false};
    backgroundPool()->start([&hung, &released] {
        hung.acquire();
        released = true;
    });
    settleBackgroundWork(std::chrono::milliseconds(100));
    EXPECT_FALSE(released) << "returned only once the hung work ended";
    hung.release();
    settleBackgroundWork(std::chrono::seconds(60));
    EXPECT_TRUE(released);
}
