/*
 * Runs a PulseAudio server in a temporary folder for the length of an object, along with the
 * client processes that play into it. The constructor starts the server, points PULSE_SERVER at
 * its socket, waits for an answer, starts the keepalives and then probes both monitors, so a
 * finished object already carries sound. Every child gets its settings from environment(), which
 * needs dir_ and server_ set first. All players sit in players_ until the destructor ends them,
 * then the server, and puts PULSE_SERVER back.
 */
#include "platform/audio/SoundDaemon.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

// Runs in the child between fork and exec; the setting survives exec, so the kernel sends SIGTERM
// when the thread that started the child ends, even if no destructor runs.
void dieWithParent() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

}  // namespace

bool SoundDaemon::available()
{
    for (const char* tool : {"pulseaudio", "pactl", "paplay", "pacat", "parec"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

// Starts from the process's own environment, so PATH still finds the tools, and moves home,
// configuration and runtime folder into dir_. Built anew on each call.
QProcessEnvironment SoundDaemon::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, dir_.path() + u"/home"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, dir_.path() + u"/run"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, dir_.path() + u"/home/.config"_s);
    env.insert(u"PULSE_SERVER"_s, server_);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    return env;
}

SoundDaemon::SoundDaemon()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    QDir().mkpath(dir_.path() + u"/home/.config"_s);
    QDir().mkpath(dir_.path() + u"/run"_s);
    QFile::setPermissions(dir_.path() + u"/run"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = dir_.path() + u"/run/native"_s;
    server_ = u"unix:"_s + socket;

    daemon_.setProcessEnvironment(environment());
    daemon_.setChildProcessModifier(dieWithParent);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    // Staying in the foreground keeps the server QProcess's own child, so pid() is the server's.
    // The module order matters: the remapped source names mic_feed.monitor as its master, which
    // exists only once the mic_feed sink is loaded.
    daemon_.start(u"pulseaudio"_s,
                  {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--use-pid-file=no"_s,
                   u"--realtime=no"_s, u"--high-priority=no"_s,
                   u"--log-target=file:"_s + dir_.path() + u"/pulse.log"_s, u"--log-level=error"_s,
                   u"-L"_s, u"module-native-protocol-unix auth-anonymous=1 socket="_s + socket,
                   u"-L"_s, u"module-null-sink sink_name=rec_sink"_s,
                   u"-L"_s, u"module-null-sink sink_name=mic_feed"_s,
                   u"-L"_s, u"module-remap-source master=mic_feed.monitor source_name=virt_mic"_s});
    if (!daemon_.waitForStarted(5000))
        throw std::runtime_error("pulseaudio did not start");

    // Copied before setenv, which may invalidate the pointer from getenv. An empty optional means
    // the variable was unset, which the destructor restores by unsetting it.
    const char* old = std::getenv("PULSE_SERVER");
    oldServer_ = old ? std::optional<QByteArray>(old) : std::nullopt;
    setenv("PULSE_SERVER", server_.toUtf8().constData(), 1);

    // Up once pactl gets an answer.
    const QDeadlineTimer deadline(10000);
    // One pactl call may itself take up to 5 s, and the 10 s deadline is only looked at between
    // calls.
    while (!pactl({u"info"_s})) {
        if (deadline.hasExpired() || daemon_.state() != QProcess::Running)
            throw std::runtime_error("pulseaudio did not answer");
        QThread::msleep(20);
    }
    pactl({u"set-default-sink"_s, u"rec_sink"_s});
    pactl({u"set-default-source"_s, u"virt_mic"_s});
    for (const QString& sink : {u"rec_sink"_s, u"mic_feed"_s})
        keepRendering(sink);
    // A new null sink first renders one long block ahead; ready once both
    // monitors deliver sound as it is played.
    for (const QString& source : {u"rec_sink.monitor"_s, u"virt_mic"_s}) {
        // virt_mic reads mic_feed's monitor, so these two probes cover both sinks.
        if (!deliversInTime(source))
            throw std::runtime_error("the null sinks do not deliver sound");
    }
}

// Records from the source with parec and reports whether 1000 bytes came within 10 s. At parec's
// default of 16-bit stereo that is 250 frames, a few milliseconds of sound. The bytes are only
// counted, not read.
bool SoundDaemon::deliversInTime(const QString& source)
{
    QProcess probe;
    probe.setProcessEnvironment(environment());
    probe.start(u"parec"_s, {u"-d"_s, source, u"--latency-msec=20"_s, u"--raw"_s});
    probe.waitForStarted(5000);
    const QDeadlineTimer ready(10000);
    while (probe.bytesAvailable() < 1000 && !ready.hasExpired() && probe.state() == QProcess::Running)
        probe.waitForReadyRead(int(std::max<qint64>(1, ready.remainingTime())));
    const bool delivered = probe.bytesAvailable() >= 1000;
    // parec records until it is stopped, so it never ends by itself.
    probe.kill();
    probe.waitForFinished(2000);
    return delivered;
}

// Gives false when the module does not load or no sound arrives, but throws, from keepRendering(),
// when pacat does not start.
bool SoundDaemon::addSink(const QString& name)
{
    if (!pactl({u"load-module"_s, u"module-null-sink"_s, u"sink_name="_s + name}))
        return false;
    keepRendering(name);
    return deliversInTime(name + u".monitor"_s);
}

void SoundDaemon::keepRendering(const QString& sink)
{
    auto keepalive = std::make_unique<QProcess>();
    keepalive->setProcessEnvironment(environment());
    keepalive->setChildProcessModifier(dieWithParent);
    keepalive->setStandardInputFile(u"/dev/zero"_s);
    keepalive->setStandardOutputFile(QProcess::nullDevice());
    keepalive->start(u"pacat"_s, {u"--playback"_s, u"-d"_s, sink, u"--latency-msec=200"_s,
                                  u"--client-name=keepalive"_s});
    if (!keepalive->waitForStarted(5000))
        throw std::runtime_error("pacat did not start");
    players_.push_back(std::move(keepalive));
}

SoundDaemon::~SoundDaemon()
{
    // Clients go before the server. dir_ is declared first and so destroyed last, when the server
    // no longer uses the folder.
    for (auto& player : players_) {
        if (player->state() != QProcess::NotRunning) {
            player->kill();
            player->waitForFinished(2000);
        }
    }
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
    if (oldServer_)
        setenv("PULSE_SERVER", oldServer_->constData(), 1);
    else
        unsetenv("PULSE_SERVER");
}

// No value stands for a failed start, a timeout, a crash or a non-zero exit code. A command that
// succeeds without output gives an empty string, so test the optional and not the text.
std::optional<QString> SoundDaemon::pactl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(u"pactl"_s, arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pointer is borrowed: players_ owns the process until this object is destroyed. Growing the
// vector moves only the unique_ptr, so earlier pointers stay valid.
QProcess* SoundDaemon::play(const QString& file, const QString& sink, const QString& clientName, const QString& program)
{
    auto player = std::make_unique<QProcess>();
    player->setProcessEnvironment(environment());
    player->setChildProcessModifier(dieWithParent);
    player->setStandardOutputFile(QProcess::nullDevice());
    player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A buffer that does not run dry on a busy machine; the sinks still play in real time.
    player->start(program, {u"-d"_s, sink, u"--latency-msec=1000"_s, u"--client-name="_s + clientName, file});
    player->waitForStarted(5000);
    players_.push_back(std::move(player));
    return players_.back().get();
}

// waitForFinished() returns false for a process that has already ended, hence the look at the
// state first.
bool SoundDaemon::waitForEnd(QProcess* player, int milliseconds)
{
    return player->state() == QProcess::NotRunning || player->waitForFinished(milliseconds);
}
