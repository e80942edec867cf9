/*
 * Exercises KeyFile against a real file in a temporary home, against in-memory keyrings and
 * against the desktop keyring on a private bus. The plain tests go through the fixture's keys
 * object and then look at the JSON file itself; the in-memory tests hand KeyFile a SecretStore and
 * keep a reference to it, so that they can switch its state between calls and see where a key
 * went. The log is read back as well, to check that no key reaches it. The bus is shared by the
 * run and taken down by a global test environment.
 */
#include "ai/KeyFile.h"
#include "core/AppLog.h"
#include "platform/secrets/SecretStore.h"
#include "support/FileSizeLimit.h"
#include "support/KeyringBus.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/Testing.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <map>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QUuid idA = QUuid::fromString(u"11111111-2222-3333-4444-555555555555"_s);
const QUuid idB = QUuid::fromString(u"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"_s);

// Permission bits only: the mask drops the file type that st_mode also carries, so an owner-only
// file gives 0600.
unsigned mode(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 0777;
}

QJsonObject stored(const QString& path) { return QJsonDocument::fromJson(readFile(path)).object(); }

// Flushes first, so that lines still waiting to be written are in the file when it is read.
QString logText()
{
    AppLog::flush();
    return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
}

// A keyring of the test's own, in memory: it lets the routing between keyring
// and file be seen. (The Secret Service itself is tested with the platform layer.)
class MemoryKeyring : public SecretStore {
public:
    bool available = true;
    // Unlike available = false, this keyring is there but throws SecretError on every access, as a
    // locked one does.
    bool refuses = false;
    std::map<QString, QString> secrets;

    bool isAvailable() override { return available; }
    std::optional<QString> read(const QString& account) override
    {
        if (refuses)
            throw SecretError("locked");
        const auto it = secrets.find(account);
        return it == secrets.end() ? std::nullopt : std::optional(it->second);
    }
    void write(const QString& account, const QString& secret) override
    {
        if (refuses)
            throw SecretError("locked");
        secrets[account] = secret;
    }
    void remove(const QString& account) override
    {
        if (refuses)
            throw SecretError("locked");
        secrets.erase(account);
    }
};

// A keyring whose answers wait until the test lets them through, as a keyring
// still starting or one that does not answer.
class SlowKeyring : public MemoryKeyring {
public:
    // Starts with no permits, so each read blocks until the test releases one. Writes are
    // inherited and do not wait.
    QSemaphore answers;
    // Atomic because the thread that reads the keyring sets it and the test's thread compares it.
    std::atomic<Qt::HANDLE> calledOn = nullptr;

    std::optional<QString> read(const QString& account) override
    {
        calledOn = QThread::currentThreadId();
        answers.acquire();
        return MemoryKeyring::read(account);
    }
};

// The id is taken by value, since the coroutine may outlive the caller's argument; keys and out
// are references and must live until it finishes.
QCoro::Task<> readInto(const KeyFile& keys, QUuid id, std::optional<QString>& out)
{
    out = co_await keys.apiKeyAsync(id);
}

// The real keyring on a bus of the tests' own, started when a test first needs it
// and made the session bus then; every later test of the run shares it.
KeyringBus* keyringBus = nullptr;

// The address is put in the environment as soon as the bus exists, so a test must come here before
// it creates a store that looks for the session bus.
KeyringBus& sharedKeyringBus()
{
    if (!keyringBus) {
        keyringBus = new KeyringBus;
        qputenv("DBUS_SESSION_BUS_ADDRESS", keyringBus->address().toUtf8());
    }
    return *keyringBus;
}

// GoogleTest runs TearDown after the last test, which is where the shared bus is stopped; when no
// test asked for it the pointer is null and the delete does nothing.
class KeyringBusEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete keyringBus;
        keyringBus = nullptr;
    }
};

// Registered while statics are initialised, before the tests run. GoogleTest owns the object and
// deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new KeyringBusEnvironment);

class KeyFileTest : public ::testing::Test {
protected:
    // Order matters: path is built from home and keys from path, so they are initialised from top
    // to bottom, and keys is destroyed before its folder.
    TempHome home;
    QString path = home.path(u"library/keys.json"_s);
    KeyFile keys{path};
};

}  // namespace

// Only idB has letters, so it is the one that shows the upper-casing. The extra parentheses around
// the expected objects keep the commas in the braces from splitting the macro's arguments.
TEST_F(KeyFileTest, KeysAreTrimmedAndStoredOwnerOnlyUnderUpperCaseIds)
{
    EXPECT_EQ(keys.apiKey(idA), QString());
    keys.setKey(u" \tsk-live-1\r\n"_s, idA);
    keys.setKey(u"sk-2"_s, idB);
    EXPECT_EQ(keys.apiKey(idA), u"sk-live-1"_s);
    EXPECT_EQ(readFile(path).count('\n'), 0);  // not pretty printed
    EXPECT_EQ(stored(path), (QJsonObject{{u"11111111-2222-3333-4444-555555555555"_s, u"sk-live-1"_s},
                                         {u"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"_s, u"sk-2"_s}}));
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_TRUE(QDir(home.path(u"library"_s)).entryList(QDir::Hidden | QDir::Files).size() == 1);  // no temp left
}

TEST_F(KeyFileTest, ABlankKeyDeletesTheEntryAndNothingElse)
{
    keys.setKey(u"sk-1"_s, idA);
    keys.setKey(u"sk-2"_s, idB);
    keys.setKey(u" \n\t "_s, idA);
    EXPECT_EQ(keys.apiKey(idA), QString());
    EXPECT_EQ(stored(path), (QJsonObject{{u"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"_s, u"sk-2"_s}}));
}

TEST_F(KeyFileTest, NothingIsCached)
{
    keys.setKey(u"sk-1"_s, idA);
    writeFile(path, R"({"11111111-2222-3333-4444-555555555555":"sk-edited"})");
    EXPECT_EQ(keys.apiKey(idA), u"sk-edited"_s);
}

// The trailing comma makes the whole JSON invalid, so even the entry that looks intact reads as
// empty. Its bytes must survive under the second name.
TEST_F(KeyFileTest, ABrokenFileReadsEmptyAndIsKeptAsideOnTheNextWrite)
{
    writeFile(path, R"({"11111111-2222-3333-4444-555555555555":"sk-old", )");
    EXPECT_EQ(keys.apiKey(idA), QString());
    keys.setKey(u"sk-new"_s, idB);
    EXPECT_EQ(keys.apiKey(idB), u"sk-new"_s);
    EXPECT_EQ(readFile(path + u".unreadable"_s), R"({"11111111-2222-3333-4444-555555555555":"sk-old", )");
    EXPECT_EQ(mode(path), 0600u);
}

// An object where a string is expected reads as no key, and saving another id must carry both it
// and the unknown "X" over.
TEST_F(KeyFileTest, EntriesOfAnotherShapeAreKeptOnWrite)
{
    writeFile(path, R"({"11111111-2222-3333-4444-555555555555":{"v":2},"X":"sk-x"})");
    EXPECT_EQ(keys.apiKey(idA), QString());
    keys.setKey(u"sk-b"_s, idB);
    const QJsonObject o = stored(path);
    EXPECT_EQ(o[u"11111111-2222-3333-4444-555555555555"_s].toObject(), (QJsonObject{{u"v"_s, 2}}));
    EXPECT_EQ(o[u"X"_s].toString(), u"sk-x"_s);
}

TEST_F(KeyFileTest, AFileThatCannotBeReadIsNotOverwritten)
{
    keys.setKey(u"sk-1"_s, idA);
    const QString folder = home.path(u"library/keys-folder"_s);
    QDir().mkpath(folder + u"/keys.json"_s);  // a folder where the file should be: open() fails
    KeyFile odd(folder + u"/keys.json"_s);
    odd.setKey(u"sk-secret-never-logged"_s, idB);
    EXPECT_TRUE(QFileInfo(folder + u"/keys.json"_s).isDir());
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"API key save failed: "_s));
    EXPECT_FALSE(log.contains(u"sk-secret-never-logged"_s));
}

TEST_F(KeyFileTest, AFailedWriteIsLoggedAndLeavesTheOldFile)
{
    EXPECT_TRUE(keys.setKey(u"sk-1"_s, idA));
    const QByteArray before = readFile(path);
    // Too long for the limit; the short log line still fits under it.
    const QString secret = u"sk-"_s + QString(3000, u'q');
    {
        // The secret is 3,003 characters, over the limit of 2,000, so the write cannot complete.
        // The inner scope lifts the limit before the files are read back.
        FileSizeLimit limit(2000);
        EXPECT_FALSE(keys.setKey(secret, idB));  // the caller learns it too
    }
    EXPECT_EQ(readFile(path), before);
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"API key save failed: "_s));
    EXPECT_FALSE(log.contains(u"qqqqqqqq"_s));
}

TEST_F(KeyFileTest, AKeyringTakesTheKeysAndTheFileKeepsNoCopy)
{
    writeFile(path, R"({"11111111-2222-3333-4444-555555555555":"sk-from-before"})");
    auto ring = std::make_unique<MemoryKeyring>();
    // Taken before the move: KeyFile then owns the keyring, and the reference stays good while
    // withRing lives.
    MemoryKeyring& memory = *ring;
    KeyFile withRing(path, std::move(ring));
    EXPECT_EQ(withRing.apiKey(idA), u"sk-from-before"_s);  // stored before the keyring came
    withRing.setKey(u"sk-in-ring"_s, idA);
    EXPECT_EQ(memory.secrets[u"11111111-2222-3333-4444-555555555555"_s], u"sk-in-ring"_s);
    EXPECT_EQ(withRing.apiKey(idA), u"sk-in-ring"_s);
    EXPECT_FALSE(readFile(path).contains("sk-from-before"));
    withRing.setKey({}, idA);
    EXPECT_TRUE(memory.secrets.empty());
    EXPECT_EQ(withRing.apiKey(idA), QString());
}

TEST_F(KeyFileTest, WithoutAKeyringTheFileServes)
{
    auto ring = std::make_unique<MemoryKeyring>();
    MemoryKeyring& memory = *ring;
    KeyFile withRing(path, std::move(ring));
    memory.refuses = true;  // locked: the file takes it
    withRing.setKey(u"sk-file"_s, idA);
    EXPECT_EQ(stored(path)[u"11111111-2222-3333-4444-555555555555"_s].toString(), u"sk-file"_s);
    memory.refuses = false;
    memory.available = false;
    withRing.setKey(u"sk-file-2"_s, idB);
    EXPECT_TRUE(memory.secrets.empty());
    EXPECT_EQ(withRing.apiKey(idB), u"sk-file-2"_s);
    EXPECT_EQ(mode(path), 0600u);
}

// With a key in both places the file's must win: it got there because the keyring refused the
// later save.
TEST_F(KeyFileTest, AKeyTheKeyringRefusedWinsOverTheOlderOneItHolds)
{
    auto ring = std::make_unique<MemoryKeyring>();
    MemoryKeyring& memory = *ring;
    KeyFile withRing(path, std::move(ring));
    withRing.setKey(u"sk-old-in-ring"_s, idA);
    memory.refuses = true;  // locked while the user changes the key
    withRing.setKey(u"sk-new-in-file"_s, idA);
    memory.refuses = false;
    EXPECT_EQ(withRing.apiKey(idA), u"sk-new-in-file"_s);
    withRing.setKey(u"sk-newest"_s, idA);  // the keyring takes it and the file keeps no copy
    EXPECT_EQ(withRing.apiKey(idA), u"sk-newest"_s);
    EXPECT_FALSE(readFile(path).contains("sk-new-in-file"));
}

TEST_F(KeyFileTest, EveryKeyReadOrSavedIsMaskedInTheLog)
{
    // Shapes the patterns alone miss or catch only in part.
    const QString saved = u"hunter2-orlatch"_s;
    const QString inFile = u"proj.0123456789abcdefghijklmnopqrstuvwxyz"_s;
    const QString inRing = u"ring/Key+42"_s;
    writeFile(path, R"({"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE":"proj.0123456789abcdefghijklmnopqrstuvwxyz"})");
    auto ring = std::make_unique<MemoryKeyring>();
    // Placed in the keyring directly, so the log can know this key only through its being read, as
    // with inFile; saved is known only through setKey.
    ring->secrets[u"11111111-2222-3333-4444-555555555555"_s] = inRing;
    KeyFile withRing(path, std::move(ring));
    ASSERT_EQ(withRing.apiKey(idB), inFile);
    ASSERT_EQ(withRing.apiKey(idA), inRing);
    keys.setKey(saved, QUuid::fromString(u"99999999-2222-3333-4444-555555555555"_s));

    for (const QString& key : {saved, inFile, inRing})
        AppLog::error(u"AI request failed: HTTP 401 Incorrect API key provided: "_s + key + u". See the docs."_s);
    const QString log = logText();
    EXPECT_EQ(log.count(u"Incorrect API key provided: [hidden]. See the docs."_s), 3) << log.toStdString();
    for (const QString& key : {saved, inFile, inRing, u"hunter2"_s, u"proj."_s, u"ring/"_s})
        EXPECT_FALSE(log.contains(key)) << key.toStdString();
}

TEST_F(KeyFileTest, AKeyGoesToTheDesktopKeyringAndAFreshKeyFileReadsItBack)
{
    KeyringBus& bus = sharedKeyringBus();
    bus.stopKeyring();  // not running yet: the bus starts it when asked
    {
        // The scope destroys this object, so the next one can get the key only from what was
        // stored; the absent file leaves the keyring as the place.
        KeyFile first(path, makeSecretStore());
        first.setKey(u"sk-ring-4711"_s, idA);
    }
    EXPECT_TRUE(bus.keyringRuns());
    KeyFile fresh(path, makeSecretStore());
    EXPECT_EQ(fresh.apiKey(idA), u"sk-ring-4711"_s);
    EXPECT_FALSE(QFile::exists(path));
    fresh.setKey({}, idA);
    EXPECT_EQ(KeyFile(path, makeSecretStore()).apiKey(idA), QString());
}

TEST_F(KeyFileTest, TheKeyringIsAskedOffTheCallingThreadAndInOrder)
{
    auto ring = std::make_unique<SlowKeyring>();
    SlowKeyring& slow = *ring;
    KeyFile withRing(path, std::move(ring));
    // Declared after withRing and so run before its destructor, which keeps a read still blocked
    // in the keyring from holding that up.
    const auto release = qScopeGuard([&] { slow.answers.release(); });  // a failed check must not leave it waiting
    withRing.setKeyAsync(u"sk-first"_s, idA);  // queued: returns before the keyring took it
    const quint64 before = withRing.revision();
    withRing.setKeyAsync(u"sk-second"_s, idA);
    EXPECT_GT(withRing.revision(), before);
    std::optional<QString> read;
    auto reading = readInto(withRing, idA, read);
    EXPECT_FALSE(read);  // the caller goes on while the keyring has not answered
    slow.answers.release();
    // The wait runs the event loop, which lets the coroutine resume once the keyring has answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 10'000));
    EXPECT_EQ(*read, u"sk-second"_s);
    EXPECT_NE(slow.calledOn.load(), QThread::currentThreadId());
}
