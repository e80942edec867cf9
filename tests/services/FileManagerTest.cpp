/*
 * Checks how an item is shown to the user: through the file manager on D-Bus if one answers,
 * otherwise by opening a folder through a given opener or the desktop's xdg-open. Each fixture
 * starts a private bus, so the desktop's real file manager is not involved, and FakeFileManager
 * takes the well-known name on that bus when a test wants one. Calls over the bus and the xdg-open
 * results arrive later, so those tests wait with qWaitFor, which keeps the event loop running.
 */
#include "platform/desktop/FileManager.h"
#include "platform/notifications/NotificationServer.h"
#include "support/TempHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QUrl>
#include <QtCore/qtestsupport_core.h>

#include "support/Testing.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The desktop's file manager as the test plays it: it records what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManager(const PrivateBus& bus) : connection_(bus.connect(u"file-manager"_s))
    {
        // The object is registered before the name, so whoever sees the name finds an object that
        // answers. If the first step fails, the name is not requested at all.
        registered_ = connection_.registerObject(u"/org/freedesktop/FileManager1"_s, this,
                                                 QDBusConnection::ExportAllSlots)
                      && connection_.registerService(u"org.freedesktop.FileManager1"_s);
    }
    ~FakeFileManager() override
    {
        connection_.unregisterService(u"org.freedesktop.FileManager1"_s);
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    bool isRegistered() const { return registered_; }
    std::vector<QStringList> shown;

public slots:
    // The slot's name and its two string parameters make up the D-Bus method, so the second must
    // stay even though it is not used.
    void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }

private:
    QDBusConnection connection_;
    bool registered_ = false;
};

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        connection = std::make_unique<QDBusConnection>(bus->connect(u"app"_s));
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp failed, and then there is no connection
        // yet. The connection is closed before the bus it belongs to goes away.
        if (connection)
            QDBusConnection::disconnectFromBus(connection->name());
        connection.reset();
        bus.reset();
    }

    TempHome home;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> connection;
    std::vector<QString> opened;
    // Records the folder instead of opening a window, so a test can see whether the fallback was
    // used.
    FileManager::FolderOpener opener = [this](const QString& folder) { opened.push_back(folder); };
};

}  // namespace

TEST_F(FileManagerTest, TheFileManagerShowsTheItemSelected)
{
    FakeFileManager manager(*bus);
    ASSERT_TRUE(manager.isRegistered());
    const QString video = home.path(u"Sessions/r1/讲座 2025.mp4"_s);
    writeFile(video, "video");
    FileManager::showItem(video, *connection, opener);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.empty(); }, 10'000));
    ASSERT_EQ(manager.shown[0].size(), 1);
    // Turning the URI back into a path checks that the space and the non-Latin letters survive the
    // encoding.
    EXPECT_EQ(QUrl(manager.shown[0][0]).toLocalFile(), video);
    EXPECT_TRUE(opened.empty());
}

TEST_F(FileManagerTest, WithoutAFileManagerTheFolderOpens)
{
    const QString folder = home.path(u"Sessions/r2"_s);
    writeFile(folder + u"/meta.json"_s, "{}");
    FileManager::showItem(folder, *connection, opener);
    FileManager::showItem(folder + u"/meta.json"_s, *connection, opener);
    // A folder is opened itself, a file through the folder that holds it, hence the same path
    // twice. The list is read without waiting, so the opener must have been called before showItem
    // returns.
    EXPECT_EQ(opened, (std::vector<QString>{folder, folder}));
}

// The desktop's default handler: what it says of an item decides whether the user is told.
TEST_F(FileManagerTest, ADesktopWithNothingToOpenTheItemWithSaysSo)
{
    const QString bin = home.path(u"bin"_s);
    const QString folder = home.path(u"Sessions/r3"_s);
    writeFile(folder + u"/report.html"_s, "<p>");
    const QByteArray path = qgetenv("PATH");
    const struct {
        const char* script;  // none: no xdg-open at all
        bool opened;
    } cases[] = {{"#!/bin/sh\nexit 0\n", true}, {"#!/bin/sh\nexit 3\n", false}, {nullptr, false}};
    for (const auto& k : cases) {
        // Removes the script of the case before; the last case writes none and would otherwise
        // still find it.
        QFile::remove(bin + u"/xdg-open"_s);
        if (k.script) {
            writeFile(bin + u"/xdg-open"_s, k.script);
            QFile::setPermissions(bin + u"/xdg-open"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH holds only this folder, so an xdg-open installed on the machine cannot answer. The
        // scripts still start because they name /bin/sh in full.
        qputenv("PATH", QFile::encodeName(bin));
        std::vector<bool> answers;
        FileManager::openPath(folder + u"/report.html"_s, [&](bool done) { answers.push_back(done); });
        // Where no file manager answers on the bus, the folder goes to the same handler.
        FileManager::showItem(folder + u"/report.html"_s, *connection, {},
                              [&](bool shown) { answers.push_back(shown); });
        // The result is kept and checked only after PATH is restored, because a failing ASSERT
        // returns at once and would leave the changed PATH to later tests.
        const bool answered = QTest::qWaitFor([&] { return answers.size() == 2; }, 20'000);
        qputenv("PATH", path);
        ASSERT_TRUE(answered) << (k.script ? k.script : "none");
        // Both calls must give the same answer, so the order in which they arrive does not matter.
        EXPECT_EQ(answers, (std::vector<bool>{k.opened, k.opened})) << (k.script ? k.script : "none");
    }
}

#include "FileManagerTest.moc"
