// The time line of a recording's files: the audio from 0, the picture placed by
// the video offset, and what is left out when a file cannot give its part.
#include "player/MediaPlayer.h"
#include "player/PlayerMedia.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Placement {
    const char* name;
    bool audio;            // the 12 s audio file
    bool video;            // an 8 s video
    bool videoSound;       // the video has sound
    double offset;
    bool hasPicture;
    double duration;
    double pictureAt;      // where the picture starts, when there is one
    double pictureFrom;    // where in the video it starts
    double soundAt;        // where the sound starts, when there is sound
    double soundFrom;      // where in its file it starts
    bool soundFromVideo;
};

TEST(MediaComposition, PlacesTheScreenVideoByItsOffset)
{
    ORLATCH_NEED(PlayerMedia::ffmpegAvailable(), "ffmpeg");
    TempHome home;
    const QString audio = PlayerMedia::toneAudio(home.path(), u"audio.m4a"_s, 12);
    const QString silent = PlayerMedia::countingVideo(home.path(), u"screen.mp4"_s, 8, false);
    const QString sounding = PlayerMedia::countingVideo(home.path(), u"import.mp4"_s, 8, true);
    ASSERT_FALSE(audio.isEmpty());
    ASSERT_FALSE(silent.isEmpty());
    ASSERT_FALSE(sounding.isEmpty());

    const Placement cases[] = {
        {"audio only", true, false, false, 0, false, 12, 0, 0, 0, 0, false},
        {"video 2.5 s after the audio", true, true, false, 2.5, true, 12, 2.5, 0, 0, 0, false},
        {"video ending after the audio", true, true, false, 6, true, 14, 6, 0, 0, 0, false},
        {"video 2.5 s before the audio", true, true, false, -2.5, true, 12, 0, 2.5, 0, 0, false},
        {"video over before the audio starts", true, true, false, -10, false, 12, 0, 0, 0, 0, false},
        {"the audio file's sound, not the video's", true, true, true, 1, true, 12, 1, 0, 0, 0, false},
        {"video only, with its sound", false, true, true, 1, true, 9, 1, 0, 1, 0, true},
        {"video only, with its sound, 2.5 s before", false, true, true, -2.5, true, 5.5, 0, 2.5, 0, 2.5, true},
        {"video only, silent", false, true, false, 0, true, 8, 0, 0, 0, 0, false},
        {"neither", false, false, false, 0, false, 0, 0, 0, 0, 0, false},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> a = c.audio ? std::optional(audio) : std::nullopt;
        const std::optional<QString> v = c.video ? std::optional(c.videoSound ? sounding : silent) : std::nullopt;
        const MediaPlayer::Composed made = MediaPlayer::compose(a, v, c.offset);
        EXPECT_EQ(made.hasPicture, c.hasPicture);
        // AAC's last frame rounds the length up by at most one frame.
        EXPECT_NEAR(made.duration, c.duration, 0.03);
        EXPECT_EQ(made.composition.duration, made.duration);
        ASSERT_EQ(made.composition.picture.has_value(), c.hasPicture);
        if (c.hasPicture) {
            EXPECT_NEAR(made.composition.picture->at, c.pictureAt, 1e-6);
            EXPECT_NEAR(made.composition.picture->from, c.pictureFrom, 1e-3);
            EXPECT_NEAR(made.composition.picture->to, 8, 0.01);
        }
        const bool sound = c.audio || c.soundFromVideo;
        ASSERT_EQ(made.composition.sound.has_value(), sound);
        if (sound) {
            EXPECT_EQ(made.composition.sound->file, c.soundFromVideo ? sounding : audio);
            EXPECT_NEAR(made.composition.sound->at, c.soundAt, 1e-6);
            EXPECT_NEAR(made.composition.sound->from, c.soundFrom, 1e-3);
        }
        EXPECT_EQ(made.problem.isEmpty(), made.duration > 0);
    }
}

}  // namespace
