#include "recording/RawAudioWriter.h"

using namespace Qt::StringLiterals;

RawAudioWriter::RawAudioWriter(const QString& url) : file_(url, 2) {}

bool RawAudioWriter::write(const SpeechBuffer& buffer) { return write(buffer.data(), qint64(buffer.size())); }

bool RawAudioWriter::write(const qint16* samples, qint64 frames)
{
    return file_.append(reinterpret_cast<const char*>(samples), frames * 2, u"audio"_s);
}
