/*
 * Turns a recording source into what the user sees of it: title, subtitle, icon name and the line
 * of things to be captured. The texts go through Qt's translation at each call, so they follow the
 * translator installed at that moment. The one-argument captureLabels() maps a source to a kind, a
 * microphone flag and a screen mode, then leaves the wording to the longer overload.
 */
#include "services/RecordingSource.h"

#include "services/RecordingPrefs.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace RecordingSources {

QString title(RecordingSource source)
{
    switch (source) {
    case RecordingSource::web: return QCoreApplication::translate("RecordingSource", "听线上分享");
    case RecordingSource::meeting: return QCoreApplication::translate("RecordingSource", "线上开会");
    case RecordingSource::mic: return QCoreApplication::translate("RecordingSource", "线下现场");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new source lacks a case.
    return {};
}

QString subtitle(RecordingSource source)
{
    switch (source) {
    case RecordingSource::web: return QCoreApplication::translate("RecordingSource", "网课、讲座、直播");
    case RecordingSource::meeting: return QCoreApplication::translate("RecordingSource", "我也要发言");
    case RecordingSource::mic: return QCoreApplication::translate("RecordingSource", "讲座、会议室");
    }
    return {};
}

QString symbol(RecordingSource source)
{
    switch (source) {
    case RecordingSource::web: return u"play.rectangle"_s;
    case RecordingSource::meeting: return u"video"_s;
    case RecordingSource::mic: return u"person.2"_s;
    }
    return {};
}

QString captureLabels(RecordingSource source)
{
    switch (source) {
    case RecordingSource::web:
        // Reading the mode may store it on the first call, so even building this label can write
        // to the settings.
        return captureLabels(RecordingKind::online, std::nullopt, false, RecordingPrefs::screenMode(source));
    case RecordingSource::meeting:
        return captureLabels(RecordingKind::online, std::nullopt, true, RecordingPrefs::screenMode(source));
    case RecordingSource::mic: return captureLabels(RecordingKind::inPerson, std::nullopt, true, ScreenMode::off);
    }
    return {};
}

QString captureLabels(RecordingKind kind, const std::optional<QString>& appName, bool includesMic,
                      ScreenMode screenMode)
{
    // In the room only the microphone counts: app name, includesMic and screen mode are ignored.
    if (kind == RecordingKind::inPerson)
        return QCoreApplication::translate("RecordingSource", "麦克风", "captures.mic");
    QStringList labels;
    if (appName)
        labels.append(QCoreApplication::translate("RecordingSource", "%1 的声音").arg(*appName));
    else
        labels.append(QCoreApplication::translate("RecordingSource", "电脑声音"));
    if (includesMic)
        labels.append(QCoreApplication::translate("RecordingSource", "我的麦克风"));
    if (const auto screen = ScreenModes::captureLabel(screenMode))
        labels.append(*screen);
    // Example: no app, includesMic true and the screen on give "电脑声音 · 我的麦克风 · 画面" when
    // untranslated.
    return labels.join(u" · "_s);
}

}  // namespace RecordingSources
