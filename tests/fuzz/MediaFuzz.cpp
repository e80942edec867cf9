// The player's reading of a recording's media, damaged: the track probe, then the sound
// or the picture decoded a little from the start and after a seek (one of them an input:
// each opens the file anew). Nothing but a MediaError may come of it.
#include "Fuzz.h"

#include "platform/media/AudioFileWriter.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"
#include "platform/playback/AudioTrackReader.h"
#include "platform/playback/MediaTracks.h"
#include "platform/playback/VideoTrackReader.h"

#include <QProcess>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString names[] = {u"audio.m4a"_s, u"screen.mov"_s, u"import.mp4"_s};

void readSound(const QString& file, double at)
{
    AudioTrackReader sound(file);
    std::vector<float> samples;
    for (int i = 0; i < 8 && sound.read(samples, 1024) > 0; ++i)
        ;
    Fuzz::check(sound.channels() == 1 || sound.channels() == 2, "sound of another channel count than said");
    sound.seek(at);
    samples.clear();
    const qsizetype read = sound.read(samples, 1024);
    Fuzz::check(samples.size() == size_t(read * sound.channels()), "another number of samples than said");
}

void readPicture(const QString& file, double at, int rotation)
{
    VideoTrackReader picture(file);
    for (int i = 0; i < 3; ++i)
        if (const auto frame = picture.next())
            picture.picture(*frame, rotation);
    picture.seek(at);
    if (const auto frame = picture.next())
        picture.picture(*frame, rotation);
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    static const bool quiet = (MediaLog::quiet(), true);
    Q_UNUSED(quiet)
    const int choice = selector(data, 6);
    const QString file = path(u"media/"_s + names[choice % 3]);
    writeBytes(file, data);
    MediaTracks tracks;
    try {
        tracks = MediaTracks::probe(file);
    } catch (const MediaError&) {
        return;
    }
    const auto middle = [](const MediaTracks::Span& span) { return std::isfinite(span.end) ? span.end / 2 : 0; };
    try {
        if (choice < 3 && tracks.audio)
            readSound(file, middle(*tracks.audio));
        else if (choice >= 3 && tracks.video)
            readPicture(file, middle(*tracks.video), tracks.rotation);
    } catch (const MediaError&) {
    }
}

void Fuzz::seeds(Seeds& out)
{
    // The sound as the recorder writes it.
    const QString audio = path(u"seeds/audio.m4a"_s);
    {
        AudioFileWriter writer(audio, {});
        std::vector<qint16> tone(8000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = qint16(8000 * std::sin(double(i) * 0.2));
        writer.write(tone.data(), qint64(tone.size()));
        writer.finish();
    }
    out.addFile(char(0), audio);
    out.addFile(char(3), audio);
    // Pictures as the screen recorder (HEVC in QuickTime) and an imported video (H.264 and AAC) have them.
    const QString screen = path(u"seeds/screen.mov"_s);
    const QString imported = path(u"seeds/import.mp4"_s);
    const QStringList common{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                             u"-i"_s, u"testsrc2=s=64x48:r=5:d=1"_s};
    const bool made =
        QProcess::execute(u"ffmpeg"_s, common + QStringList{u"-c:v"_s, u"libx265"_s, u"-x265-params"_s,
                                                            u"log-level=error"_s, u"-tag:v"_s, u"hvc1"_s, screen}) == 0 &&
        QProcess::execute(u"ffmpeg"_s, common + QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=d=1"_s, u"-c:v"_s,
                                                            u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-c:a"_s,
                                                            u"aac"_s, u"-shortest"_s, imported}) == 0;
    check(made, "ffmpeg could not make the seed videos");
    out.addFile(char(4), screen);
    out.addFile(char(2), imported);
    out.addFile(char(5), imported);
}
