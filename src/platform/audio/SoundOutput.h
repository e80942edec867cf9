#pragma once

#include <QString>

#include <memory>

// A stream that plays into the sound server's default sink over this process's
// one connection to the server (SoundServer): the stream lives on the server's
// loop thread and nothing here waits for the server, so a server that stops
// answering or goes away never holds the owner's thread. The owner, on any one
// thread, writes samples into a buffer of the stream's own; the loop thread
// hands them over as the server asks for them. A stream that failed stays
// failed: the next one is made on whatever device there is then.
class SoundOutput {
public:
    enum class State { opening, playing, failed };

    // Interleaved 32-bit float samples, `channels` to a frame; at most `ahead` frames wait here.
    SoundOutput(int rate, int channels, qsizetype ahead);
    ~SoundOutput();  // the stream closes on the loop thread; returns at once

    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    State state() const;
    QString failure() const;  // the server's words for why it failed
    bool serverGone() const;  // it failed because the connection to the server broke

    qsizetype room() const;  // frames write() takes now
    void write(const float* samples, qsizetype frames);
    qsizetype pending() const;  // frames written that the server has not taken yet
    // Microseconds of the written sound the server has played by now: its latest report,
    // carried on at the real time while it plays, never past what it took.
    qint64 playedUSecs() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
