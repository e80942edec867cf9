#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// 16-bit samples as the bytes of a raw audio file (audio.pcm).
inline QByteArray bytesOf(const std::vector<qint16>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
}
