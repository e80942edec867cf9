#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class VideoPicture;

// A silent HEVC video in a QuickTime movie, written in fragments (one every
// 10 s) so that a file cut short by a crash stays readable to its last fragment.
// Times are seconds from the movie's start; each must be later than the last.
class VideoFileWriter {
public:
    struct Settings {
        QSize size;              // pixels, even sides
        int frameRate = 15;      // expected source rate
        qint64 bitRate = 0;      // average, bit/s
        int keyFrameInterval = 60;
        double fragmentSeconds = 10;
    };

    // Creates the file (replacing one there); throws MediaError.
    VideoFileWriter(const QString& path, const Settings& settings);
    ~VideoFileWriter();  // cancels unless finished
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // Encodes one picture of the video's size; false when it was not taken (time not later,
    // wrong size, encoder error). The encoder holds the picture only while it reads it.
    bool append(const std::shared_ptr<const VideoPicture>& picture, double time);
    // Converts (and scales) a 32-bit picture first.
    bool append(const QImage& image, double time);
    // Ends the movie at `end` seconds (the last picture lasts to it); throws MediaError.
    void finish(double end);
    // Stops writing and deletes the file.
    void cancel();

    double lastTime() const;
    const QString& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
