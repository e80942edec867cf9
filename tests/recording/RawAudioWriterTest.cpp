#include "recording/RawAudioWriter.h"

#include "base/FileError.h"
#include "core/AppLog.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "support/Testing.h"

#include <chrono>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every fdatasync of this process: the file, the thread and when.
struct Sync {
    QString file;
    std::thread::id thread;
    qint64 atMs;
};
std::mutex syncsLock;
std::vector<Sync> syncs;
QElapsedTimer sinceStart;

std::vector<Sync> syncsOf(const QString& file)
{
    const std::lock_guard lock(syncsLock);
    std::vector<Sync> out;
    for (const Sync& s : syncs)
        if (s.file == file)
            out.push_back(s);
    return out;
}

}  // namespace

// Stands in for the C library's, which it calls, to see who syncs what.
extern "C" int fdatasync(int fd)
{
    char path[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    {
        const std::lock_guard lock(syncsLock);
        syncs.push_back({QString::fromLocal8Bit(path, length > 0 ? length : 0), std::this_thread::get_id(),
                         sinceStart.isValid() ? sinceStart.elapsed() : 0});
    }
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

TEST(RawAudioWriter, CreatesAndAppendsLittleEndianFrames)
{
    TempHome home;
    const QString url = home.path(u"rec/audio.pcm"_s);
    writeFile(home.path(u"rec/meta.json"_s), "{}");
    RawAudioWriter writer(url);
    EXPECT_TRUE(QFileInfo::exists(url));
    EXPECT_EQ(writer.duration(), 0);
    EXPECT_TRUE(writer.write(SpeechBuffer{1, -2, 0x1234}));
    EXPECT_TRUE(writer.write(SpeechBuffer{}));
    EXPECT_EQ(writer.frames(), 3);
    writer.close();
    EXPECT_EQ(readFile(url), QByteArray::fromHex("0100feff3412"));
}

// What a power cut could take is at most about a second of sound, and the
// writer's thread, the main thread's drain, never waits for the disk.
TEST(RawAudioWriter, SyncsWhatIsWrittenOnceASecondOffTheWritingThread)
{
    TempHome home;
    const QString url = home.path(u"audio.pcm"_s);
    sinceStart.start();
    RawAudioWriter writer(url);
    const QString file = QFileInfo(url).canonicalFilePath();
    qint64 lastWriteMs = 0;
    while (sinceStart.elapsed() < 3000) {  // a drain step each 0.1 s
        ASSERT_TRUE(writer.write(SpeechBuffer(1600, 1)));
        lastWriteMs = sinceStart.elapsed();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto lastSynced = [&] { return !syncsOf(file).empty() && syncsOf(file).back().atMs >= lastWriteMs; };
    while (!lastSynced() && sinceStart.elapsed() < lastWriteMs + 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(lastSynced()) << "the last write is synced within about a second";
    writer.close();
    const auto done = syncsOf(file);
    ASSERT_GE(done.size(), 3u);
    for (size_t k = 0; k < done.size(); ++k) {
        EXPECT_NE(done[k].thread, std::this_thread::get_id());
        if (k > 0) {
            EXPECT_GE(done[k].atMs - done[k - 1].atMs, 900) << "at most once a second";
        }
    }
    EXPECT_LE(done.front().atMs, 1500);
}

TEST(RawAudioWriter, ContinuesAnExistingFile)
{
    TempHome home;
    const QString url = home.path(u"audio.pcm"_s);
    writeFile(url, QByteArray(320'000, '\0'));
    RawAudioWriter writer(url);
    EXPECT_EQ(writer.frames(), 160'000);
    EXPECT_DOUBLE_EQ(writer.duration(), 10.0);
    ASSERT_TRUE(writer.write(SpeechBuffer{7}));
    writer.close();
    const QByteArray bytes = readFile(url);
    EXPECT_EQ(bytes.size(), 320'002);
    EXPECT_EQ(bytes.right(2), QByteArray::fromHex("0700"));
}

TEST(RawAudioWriter, AHalfFrameLeftByACrashIsDropped)
{
    TempHome home;
    const QString url = home.path(u"audio.pcm"_s);
    writeFile(url, QByteArray::fromHex("010002"));
    RawAudioWriter writer(url);
    EXPECT_EQ(writer.frames(), 1);
    ASSERT_TRUE(writer.write(SpeechBuffer{3}));
    writer.close();
    EXPECT_EQ(readFile(url), QByteArray::fromHex("01000300"));  // still in step
}

TEST(RawAudioWriter, AFolderThatIsNotThereFailsTheOpen)
{
    TempHome home;
    EXPECT_THROW(RawAudioWriter(home.path(u"missing/audio.pcm"_s)), FileError);
}

TEST(RawAudioWriter, AFullDiskFailsTheWriteAndKeepsWholeFrames)
{
    TempHome home;
    const QString url = home.path(u"audio.pcm"_s);
    RawAudioWriter writer(url);
    ASSERT_TRUE(writer.write(SpeechBuffer(1000, 5)));
    {
        FileSizeLimit limit(3001);  // room for 500 more frames and a half
        EXPECT_FALSE(writer.write(SpeechBuffer(1000, 6)));
        EXPECT_EQ(writer.frames(), 1000);
        EXPECT_DOUBLE_EQ(writer.duration(), 1000.0 / 16000);
    }
    writer.close();
    EXPECT_EQ(QFileInfo(url).size(), 2000);  // what was written before, whole
    AppLog::flush();
    EXPECT_TRUE(readFile(AppLog::folder() + u"/orlatch.log"_s).contains("ERROR audio write failed: "));
}
