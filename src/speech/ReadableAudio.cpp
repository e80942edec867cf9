/*
 * Tests whether an audio file can be read to the length it states, and rewrites one that cannot as
 * a 16 kHz mono WAV file in a private temporary folder. The test reads just the tail, while the
 * copy decodes the source block by block from its start. The WAV header is written twice, because
 * the data size is known only after the last block.
 */
#include "speech/ReadableAudio.h"

#include "base/FileError.h"
#include "base/PrivateTemp.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace ReadableAudio {

namespace {

constexpr int rate = 16000;
constexpr double tailCheck = 2.0;     // seconds read at the end to test a file
constexpr double forgivenTail = 1.0;  // an unreadable end this short is dropped
constexpr double closeEnough = 0.1;   // frame rounding between stated and decoded ends

QString privateBase() { return PrivateTemp::runtimeFolder().value_or(QDir::tempPath()); }

QByteArray wavHeader(quint32 dataBytes)
{
    QByteArray h;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h.append("RIFF");
    // The RIFF size leaves out the 8 bytes before its end: 44 header bytes less 8 gives 36.
    u32(36 + dataBytes);
    h.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, at two bytes a sample: 32000.
    u32(rate * 2);
    u16(2);
    u16(16);
    h.append("data");
    u32(dataBytes);
    return h;
}

}  // namespace

bool readsToEnd(const QString& path)
{
    AudioFileReader reader(path, rate);
    const auto stated = reader.duration();
    if (!stated || *stated <= tailCheck)
        return true;
    try {
        reader.seek(*stated - tailCheck);
        while (!reader.next().empty()) {
        }
    } catch (const MediaError&) {
        return false;
    }
    // The reader may also stop early without throwing. With 10 s stated, reading starts at 8 s and
    // must reach 9.9 s.
    return reader.position() >= *stated - closeEnough;
}

// QTemporaryDir makes its folder with mode 0700 and a name nobody can guess.
Copy::Copy() : folder_(privateBase() + u"/orlatch-XXXXXX"_s) {}

std::unique_ptr<Copy> cleanCopy(const QString& source)
{
    AudioFileReader reader(source, rate);
    const auto stated = reader.duration();

    auto copy = std::make_unique<Copy>();
    if (!copy->isValid())
        throw FileError(privateBase(), copy->folder_.errorString());
    copy->path_ = copy->folder_.filePath(u"orlatch-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                         + u".wav"_s);
    QFile out(copy->path_);
    // A header with size 0 holds the first 44 bytes, so the samples land behind it.
    if (!out.open(QIODevice::WriteOnly) || out.write(wavHeader(0)) != 44)
        throw FileError(copy->path_, out.errorString());

    qint64 samples = 0;
    for (;;) {
        std::vector<qint16> block;
        try {
            block = reader.next();
        } catch (const MediaError&) {
            // With 60 s stated, a failure at 59.2 s ends the copy there, and one at 58.5 s is
            // thrown on. Without a stated length there is nothing to measure against, so the
            // failure is thrown on too.
            if (!stated || *stated - reader.position() > forgivenTail)
                throw;
            break;  // the damage lies within the last second: the copy ends before it
        }
        if (block.empty())
            break;
        const auto bytes = qint64(block.size() * sizeof(qint16));
        if (out.write(reinterpret_cast<const char*>(block.data()), bytes) != bytes)
            throw FileError(copy->path_, out.errorString());
        samples += qint64(block.size());
    }
    const double copied = double(samples) / rate;
    // Catches a reader that ran out of blocks early without an error, counted from the samples
    // written.
    if (stated && *stated - copied > forgivenTail)
        throw MediaError(u"copy"_s, u"the sound ends at %1 s of a stated %2 s"_s.arg(copied, 0, 'f', 1)
                                        .arg(*stated, 0, 'f', 1));
    if (!out.seek(0) || out.write(wavHeader(quint32(samples * 2))) != 44 || !out.flush())
        throw FileError(copy->path_, out.errorString());
    return copy;
}

}  // namespace ReadableAudio
