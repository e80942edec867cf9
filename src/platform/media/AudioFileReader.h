#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Reads any audio file FFmpeg knows, decoded and converted to one channel of
// signed 16-bit samples at the rate asked for.
class AudioFileReader {
public:
    // Throws MediaError when the file does not open or holds no sound.
    explicit AudioFileReader(const QString& path, int outputRate = 16000);
    ~AudioFileReader();

    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int sampleRate() const;  // the file's own
    int channels() const;    // the file's own
    // The sound's length as the file states it; none when it states none.
    std::optional<double> duration() const;

    // The next decoded chunk, converted; empty once the file is read to its end.
    // Throws MediaError on a damaged file.
    std::vector<qint16> next();
    std::vector<qint16> readAll();

    // Moves to the frame at or before `seconds` from the start of the sound.
    // Throws MediaError when the file cannot seek.
    void seek(double seconds);
    // Where the last decoded frame ends, in seconds from the start of the
    // sound, by the frames' own time stamps; 0 before the first.
    double position() const;

    // The stated length of a file's sound, or none when the file does not open
    // as audio or states no positive length.
    static std::optional<double> duration(const QString& path);

private:
    struct State;
    std::unique_ptr<State> state_;
};
