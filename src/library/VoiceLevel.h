#pragma once

#include <QByteArray>

#include <vector>

// One level sample of a recording: seconds from its start, the microphone's
// level and the level of the recorded app or system sound. Kept in levels.bin.
struct VoiceLevel {
    double time = 0;
    float mic = 0;
    float system = 0;

    bool operator==(const VoiceLevel&) const = default;

    static constexpr int packedSize = 12;
    // 12 bytes a sample, three little-endian 32-bit floats (time narrowed), no header.
    static QByteArray pack(const std::vector<VoiceLevel>& samples);
    // Remainders that fill no float, and floats that fill no sample, are ignored.
    static std::vector<VoiceLevel> unpack(const QByteArray& bytes);
};
