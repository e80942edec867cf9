#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

// A private PulseAudio daemon for one test: its own runtime folder, home and
// socket, no default script, and only these modules: a null sink "rec_sink"
// (the computer's output, the default sink), a null sink "mic_feed" with a
// remapped source "virt_mic" on its monitor (a real-time microphone, the
// default source). An idle null sink delivers nothing to its monitor, unlike
// a sound card's output, so each sink is kept rendering by a client that plays
// silence into it ("keepalive"). While it lives, PULSE_SERVER points this
// process at it. It is ended by its pid, and dies with the test process.
class SoundDaemon {
public:
    SoundDaemon();  // throws std::runtime_error when it does not come up
    ~SoundDaemon();

    SoundDaemon(const SoundDaemon&) = delete;
    SoundDaemon& operator=(const SoundDaemon&) = delete;

    QString server() const { return server_; }
    QString folder() const { return dir_.path(); }
    qint64 pid() const { return daemon_.processId(); }

    // pactl against this daemon; the standard output, or none when it failed.
    std::optional<QString> pactl(const QStringList& arguments);
    // Plays a file into a sink as a client of that name.
    // `program` lets a test play from a copy of paplay (another "app").
    QProcess* play(const QString& file, const QString& sink, const QString& clientName,
                   const QString& program = QStringLiteral("paplay"));
    // A further null sink, rendering in real time like the first; false when it did not come up.
    bool addSink(const QString& name);
    // Waits for a player started by play() to end by itself.
    static bool waitForEnd(QProcess* player, int milliseconds = 20000);
    QProcessEnvironment environment() const;

    static bool available();  // pulseaudio, pactl and paplay are installed

private:
    void keepRendering(const QString& sink);  // by playing silence into it, as a sound card's output renders
    bool deliversInTime(const QString& source);

    QTemporaryDir dir_;
    QProcess daemon_;
    QString server_;
    std::optional<QByteArray> oldServer_;
    std::vector<std::unique_ptr<QProcess>> players_;  // keepalives first
};
