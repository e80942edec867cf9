#include "platform/desktop/SingleInstance.h"

#include "support/TempHome.h"
#include "support/Testing.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QTimer>

#include <future>

using namespace Qt::StringLiterals;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(home.path(u"run"_s));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path(u"run"_s)));
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    // Sends from another thread while this one runs the event loop, as a second process would.
    bool sendWhileServing(const QStringList& request)
    {
        auto sent = std::async(std::launch::async, [&] { return SingleInstance::sendToRunning(name, request); });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                loop.quit();
        });
        poll.start(5);
        loop.exec();
        return sent.get();
    }

    TempHome home;
    const QString name = u"orlatch-test"_s;
};

}  // namespace

TEST_F(SingleInstanceTest, ALaterStartHandsItsRequestToTheFirst)
{
    EXPECT_FALSE(SingleInstance::sendToRunning(name, {u"orlatch://open/x"_s}, 200)) << "nobody runs yet";

    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    EXPECT_EQ(SingleInstance::socketPath(name), home.path(u"run/orlatch-test.sock"_s));
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::received, [&](const QStringList& r) { received << r; });

    EXPECT_TRUE(sendWhileServing({u"orlatch://open/2026-12-17_093000?t=90"_s}));
    EXPECT_TRUE(sendWhileServing({}));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], QStringList{u"orlatch://open/2026-12-17_093000?t=90"_s});
    EXPECT_TRUE(received[1].isEmpty());

    SingleInstance second(name);
    EXPECT_FALSE(second.listen()) << "the first one answers";
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsTakenOver)
{
    {
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(SingleInstance::socketPath(name)));
        stale.close();  // as if the process died: remove the listener, keep the file
    }
    QFile leftover(SingleInstance::socketPath(name));
    if (!leftover.exists()) {
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance first(name);
    EXPECT_TRUE(first.listen());
}
