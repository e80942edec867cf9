// MediaPlayer's time line: the audio file from 0, the screen video placed by its offset.
#include "player/MediaPlayer.h"

#include "base/Background.h"
#include "platform/media/MediaError.h"
#include "platform/playback/MediaTracks.h"
#include "screen/VideoPlan.h"

#include <QCoreApplication>

#include <algorithm>

// Probes each given file on its own and turns a MediaError into a message, so one unreadable file
// does not keep the other off the time line. It touches no member of the player, which is what
// lets composition() run it in the background.
MediaPlayer::Composed MediaPlayer::compose(const std::optional<QString>& audio, const std::optional<QString>& video,
                                           double offset)
{
    Composed out;
    double a = 0;
    std::optional<QString> audioTrouble;
    if (audio) {
        try {
            const MediaTracks tracks = MediaTracks::probe(*audio);
            if (tracks.audio) {
                out.composition.sound = CompositionTrack{*audio, tracks.audio->start, tracks.audio->end, 0};
                // A track whose end lies before its start counts as length 0 instead of shortening
                // the time line.
                a = std::max(tracks.audio->end - tracks.audio->start, 0.0);
            } else {
                audioTrouble = tr("声音文件里没有声音。");
            }
        } catch (const MediaError& e) {
            audioTrouble = tr("声音文件打不开：%1").arg(e.reason());
        }
    }
    out.duration = a;
    std::optional<QString> videoTrouble;
    if (video) {
        const VideoPlan::Placement place = VideoPlan::placement(offset);
        std::optional<MediaTracks> tracks;
        try {
            tracks = MediaTracks::probe(*video);
        } catch (const MediaError& e) {
            videoTrouble = tr("视频文件打不开：%1").arg(e.reason());
        }
        if (tracks && tracks->video) {
            const double s = tracks->video->start;
            const double e = tracks->video->end;
            // A skip that uses up the whole picture leaves the video out, and the duration stays
            // the audio's. Otherwise, with a picture from 0 to 40, a skip of 2.5 and a start of 0,
            // the part from 2.5 to 40 is shown and ends at 37.5.
            if (s + place.skip < e) {
                out.composition.picture = CompositionTrack{*video, s + place.skip, e, place.start};
                out.composition.pictureRotation = tracks->rotation;
                // The longer of the two ends counts: audio of 60 s with a 50 s picture placed at 5
                // gives max(60, 55) = 60.
                out.duration = std::max(a, place.start + (e - (s + place.skip)));
                out.hasPicture = true;
            }
        }
        // The video's own sound only stands in for a missing audio file, cut by the skip as its picture is.
        if (!audio && tracks && tracks->audio && tracks->audio->start + place.skip < tracks->audio->end)
            out.composition.sound =
                CompositionTrack{*video, tracks->audio->start + place.skip, tracks->audio->end, place.start};
    }
    out.composition.duration = out.duration;
    // The picture plays on: the sound that could not be read is said all the same.
    if (out.duration > 0 && audioTrouble)
        out.soundProblem = *audioTrouble;
    // With nothing to play, one reason is chosen in this order: trouble with the audio, neither
    // file given, trouble with the video, then files that opened but hold nothing playable.
    if (out.duration <= 0) {
        if (audioTrouble)
            out.problem = *audioTrouble;
        else if (!audio && !video)
            out.problem = tr("找不到这场录音的声音文件。");
        else if (videoTrouble)
            out.problem = *videoTrouble;
        else
            out.problem = tr("这场录音里没有能播放的声音或画面。");
    }
    return out;
}

QCoro::Task<MediaPlayer::Composed> MediaPlayer::composition(std::optional<QString> audio, std::optional<QString> video,
                                                            double offset)
{
    // The lambda holds its own copies of the arguments, so the background work does not depend on
    // the coroutine's parameters.
    auto composing = inBackground([audio, video, offset] { return compose(audio, video, offset); });
    co_return co_await std::move(composing);
}
