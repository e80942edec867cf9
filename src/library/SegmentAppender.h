#pragma once

#include "library/TranscriptSegment.h"

#include <QString>

#include <mutex>

// Appends the final segments of a running recording to its transcript.jsonl as
// they arrive, so the text survives a crash. Appends may come from any thread;
// each line is written whole under the lock, and a line that fails half-way is
// taken back out. Nothing here throws: a file that cannot be opened or written
// loses its lines, and append() says so, so that the owner can have the
// transcript made again from the audio.
class SegmentAppender {
public:
    explicit SegmentAppender(const QString& url);
    ~SegmentAppender();

    SegmentAppender(const SegmentAppender&) = delete;
    SegmentAppender& operator=(const SegmentAppender&) = delete;

    // False when the line is not in the file (and will not be); true after close().
    bool append(const TranscriptSegment& segment);
    void close();  // later appends are dropped

private:
    bool endLastLine();  // a last line without its "\n" gets one
    bool writeAll(const char* p, qsizetype size);

    std::mutex lock_;
    int handle_ = -1;
    bool closed_ = false;
    bool torn_ = false;  // a failed append could not be cut off: end its line first
};
