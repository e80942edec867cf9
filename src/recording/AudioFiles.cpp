/*
 * Turns the raw 16-bit recording into a compressed file or a CAF copy, and reads lengths and
 * samples back. compress writes under a partial name, syncs and checks that file, renames it, and
 * removes the raw sound last, so a failure in an earlier step leaves the raw sound in place.
 * compressInBackground runs the same work on a pool of its own and passes an exception on to the
 * coroutine that awaits it. A MediaError from writing or decoding comes out as an AudioFileError
 * whose case names the step that failed.
 */
#include "recording/AudioFiles.h"

#include "base/FileError.h"
#include "base/PrivateTemp.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioFileWriter.h"
#include "platform/media/MediaError.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The base class is initialised first, so detail is still whole when it is converted and is moved
// from only afterwards.
AudioFileError::AudioFileError(Case which, QString detail)
    : std::runtime_error(detail.toStdString()), which_(which), detail_(std::move(detail))
{
}

QString AudioFileError::userText() const
{
    switch (which_) {
    case Case::rawUnreadable: return tr("读不了原始录音文件：%1").arg(detail_);
    case Case::notWritten: return tr("压缩音频没能写完（可能是磁盘满了），原始录音已保留：%1").arg(detail_);
    case Case::notChecked: return tr("压缩后的音频不完整，原始录音已保留：%1").arg(detail_);
    case Case::notMoved: return tr("压缩后的音频没能放好，原始录音已保留：%1").arg(detail_);
    case Case::rawNotDeleted: return tr("音频已压缩好，但原始录音没能删除：%1").arg(detail_);
    case Case::unreadable: return tr("读不了这个音频文件：%1").arg(detail_);
    }
    return {};
}

namespace AudioFiles {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Streams the raw file in 10-second chunks into a writer; gives the frames written.
qint64 copyRaw(QFile& raw, AudioFileWriter& writer)
{
    qint64 frames = 0;
    QByteArray chunk;
    for (;;) {
        chunk = raw.read(chunkBytes);
        // An empty read means either the end of the file or a failure; only error() tells them
        // apart.
        if (chunk.isEmpty()) {
            if (raw.error() != QFileDevice::NoError)
                throw AudioFileError(AudioFileError::Case::rawUnreadable, raw.errorString());
            break;
        }
        // Two bytes make one frame: a full chunk of 320,000 bytes holds 160,000 frames, and a last
        // chunk of 7 bytes holds 3.
        const qint64 f = chunk.size() / 2;  // a trailing odd byte is no frame
        if (f == 0)
            break;
        try {
            writer.write(reinterpret_cast<const qint16*>(chunk.constData()), f);
        } catch (const MediaError& e) {
            throw AudioFileError(AudioFileError::Case::notWritten, e.text());
        }
        frames += f;
    }
    return frames;
}

// Until fsync has returned, the encoded bytes may exist only in memory.
void syncFile(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        throw AudioFileError(AudioFileError::Case::notWritten, systemReason(errno));
    const int result = ::fsync(fd);
    // Saved at once, because the close that follows may change errno.
    const int error = errno;
    ::close(fd);
    // A failed fsync of a folder is let pass, since some file systems do not support it; for a
    // file it is an error.
    if (result != 0 && !folder)
        throw AudioFileError(AudioFileError::Case::notWritten, systemReason(error));
}

}  // namespace

QString partialURL(const QString& target)
{
    const QFileInfo info(target);
    // Only the last suffix is replaced: /a/b.c.m4a gives /a/b.c.partial.m4a. Staying in the
    // target's folder keeps the later rename within one file system, where it is atomic.
    return info.path() + u'/' + info.completeBaseName() + u".partial.m4a"_s;
}

void checkLength(const QString& written, qint64 frames)
{
    const double expected = double(frames) / speechAudioFormat.sampleRate;
    const auto stated = AudioFileReader::duration(written);
    if (!stated)
        throw AudioFileError(AudioFileError::Case::notChecked, u"no length read for %1 s of sound"_s.arg(expected));
    // At 16,000 Hz the slack is 2,048 / 16,000 = 0.128 s. For 160,000 frames, 10 s are expected: a
    // stated 9.9 s passes and 9.8 s throws.
    if (std::fabs(*stated - expected) > lengthSlack)
        throw AudioFileError(AudioFileError::Case::notChecked,
                             u"%1 s written for %2 s of sound"_s.arg(*stated).arg(expected));
}

void compress(const QString& raw, const QString& target)
{
    QFile rawFile(raw);
    if (!rawFile.open(QIODevice::ReadOnly))
        throw AudioFileError(AudioFileError::Case::rawUnreadable, rawFile.errorString());
    // An older target goes before any work starts, so a target found after a failure comes from
    // this run's rename and not from an earlier one.
    QFile::remove(target);
    const QString partial = partialURL(target);
    QFile::remove(partial);

    // Stays 0 for an empty recording, which then skips the length check.
    qint64 frames = 0;
    try {
        AudioFileWriter writer(partial, {AudioFileWriter::Encoding::aacInMPEG4, speechAudioFormat.sampleRate,
                                         speechAudioFormat.channels, bitRate});
        frames = copyRaw(rawFile, writer);
        writer.finish();
    } catch (const MediaError& e) {
        throw AudioFileError(AudioFileError::Case::notWritten, e.text());
    }
    // Synced before the rename, so that after a power cut the final name does not stand for data
    // that never reached the disk.
    syncFile(partial, false);

    // The raw sound goes only for a file that reads back as long as it.
    if (frames > 0)
        checkLength(partial, frames);

    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        throw AudioFileError(AudioFileError::Case::notMoved, systemReason(errno));
    // The new name has to be on the disk before the raw file goes, or a power cut could leave
    // neither.
    syncFile(QFileInfo(target).absolutePath(), true);
    // Removed by name while rawFile is still open, which POSIX allows; the data itself goes once
    // the last descriptor is closed.
    QFile rawName(raw);
    if (!rawName.remove())
        throw AudioFileError(AudioFileError::Case::rawNotDeleted, rawName.errorString());
    rawFile.close();
}

namespace {

// Finishing a recording's sound has threads of its own, so that a stop never
// waits behind long jobs on the global pool.
QThreadPool* finishingPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;  // lives to the end of the process: a stop may finish during exit
        made->setMaxThreadCount(2);
        return made;
    }();
    return pool;
}

}  // namespace

// The paths are taken by value, because a reference could dangle once the coroutine is suspended.
QCoro::Task<> compressInBackground(QString raw, QString target)
{
    // Made before the co_await: GCC 12 may destroy temporaries of a co_await expression twice.
    QFuture<std::exception_ptr> work = QtConcurrent::run(finishingPool(), [raw, target]() -> std::exception_ptr {
        try {
            compress(raw, target);
            return nullptr;
        } catch (...) {
            // Handed back as a value rather than thrown through the future, so the awaiting side
            // rethrows the exception with its own type.
            return std::current_exception();
        }
    });
    const std::exception_ptr failure = co_await work;
    if (failure)
        std::rethrow_exception(failure);
}

QString cafCopy(const QString& raw)
{
    QFile rawFile(raw);
    if (!rawFile.open(QIODevice::ReadOnly))
        throw AudioFileError(AudioFileError::Case::rawUnreadable, rawFile.errorString());
    QString folder;
    try {
        folder = PrivateTemp::folder();
    } catch (const FileError& e) {
        throw AudioFileError(AudioFileError::Case::notWritten, e.reason());
    }
    const QString copy =
        folder + u"/kest-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".caf"_s;
    // Made new and readable by this user only before the writer fills it (the
    // writer keeps an existing file's mode).
    {
        QFile made(copy);
        // NewOnly makes the open fail if the name is already taken, so no other file is
        // overwritten.
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw AudioFileError(AudioFileError::Case::notWritten, made.errorString());
    }
    try {
        // The bit rate is 0 because PCM is not compressed to one.
        AudioFileWriter writer(copy, {AudioFileWriter::Encoding::pcmInCAF, speechAudioFormat.sampleRate,
                                      speechAudioFormat.channels, 0});
        copyRaw(rawFile, writer);
        writer.finish();
    } catch (const MediaError& e) {
        QFile::remove(copy);  // nobody else knows its name
        throw AudioFileError(AudioFileError::Case::notWritten, e.text());
    } catch (const AudioFileError&) {
        QFile::remove(copy);
        throw;
    }
    return copy;
}

double rawDuration(const QString& raw)
{
    const QFileInfo info(raw);
    if (!info.exists())
        return 0;
    // Worked out from the size alone, without reading the sound: 320,000 bytes * 0.5 / 16,000 = 10
    // s.
    return double(info.size()) * 0.5 / speechAudioFormat.sampleRate;
}

std::optional<double> duration(const QString& file) { return AudioFileReader::duration(file); }

SpeechBuffer read(const QString& file)
{
    try {
        // Holds the whole decoded file in memory, so the cost grows with its length.
        return AudioFileReader(file, speechAudioFormat.sampleRate).readAll();
    } catch (const MediaError& e) {
        throw AudioFileError(AudioFileError::Case::unreadable, e.text());
    }
}

}  // namespace AudioFiles
