#pragma once

#include "library/RecordingKind.h"
#include "services/ScreenMode.h"

#include <QString>

#include <array>
#include <optional>

// What the user records: an online talk (the computer's sound), an online
// meeting (the computer's sound and the microphone), or a talk in the room
// (the microphone). Never stored itself: it follows "kind" and "onlineIncludesMic".
enum class RecordingSource { web, meeting, mic };

namespace RecordingSources {

inline constexpr std::array<RecordingSource, 3> allCases = {RecordingSource::web, RecordingSource::meeting,
                                                            RecordingSource::mic};

QString title(RecordingSource source);     // "听线上分享", …
QString subtitle(RecordingSource source);  // "网课、讲座、直播", …
QString symbol(RecordingSource source);    // the icon's name: "play.rectangle", "video", "person.2"

// The short line under a source that says what will be captured, e.g. "电脑声音 · 画面".
// The source's own line reads its screen mode from the settings.
QString captureLabels(RecordingSource source);
QString captureLabels(RecordingKind kind, const std::optional<QString>& appName, bool includesMic,
                      ScreenMode screenMode);

}  // namespace RecordingSources
