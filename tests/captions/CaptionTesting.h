#pragma once

#include "core/AppLog.h"
#include "services/Recorder.h"

#include "support/TempHome.h"

#include <QString>

// The recorder as the caption window sees it: its phase, the recording in
// progress, the final segments, the volatile text and the pause, set by the test.
// (The recording engine publishes the same values; driving its live
// transcription word by word is not possible from a test.)
class ScriptedRecorder : public Recorder {
    Q_OBJECT
    Q_PROPERTY(QString volatileText READ volatileText NOTIFY volatileTextChanged)
    Q_PROPERTY(bool withoutLiveText READ withoutLiveText NOTIFY noticesChanged)

public:
    Phase phase() const override { return phase_; }
    std::optional<SessionMeta> current() const override { return current_; }
    std::vector<TranscriptSegment> segments() const override { return segments_; }
    bool paused() const override { return paused_; }
    QString volatileText() const { return volatile_; }
    bool withoutLiveText() const { return withoutLiveText_; }

    void begin(const QString& locale, bool liveText = true)
    {
        SessionMeta meta;
        meta.id = QStringLiteral("2026-01-01_100000");
        meta.locale = locale;
        current_ = meta;
        segments_.clear();
        volatile_.clear();
        withoutLiveText_ = !liveText;
        setPhase(Phase::recording);
    }
    void stopRecording()
    {
        current_.reset();
        setPhase(Phase::finishing);
        setPhase(Phase::idle);
    }
    void setPhase(Phase phase)
    {
        phase_ = phase;
        emit phaseChanged();
    }
    void addSegment(const QString& text)
    {
        const double start = segments_.empty() ? 0 : segments_.back().end;
        segments_.push_back({start, start + 2, text});
        emit segmentsChanged();
    }
    void setVolatile(const QString& text)
    {
        volatile_ = text;
        emit volatileTextChanged();
    }
    void setPaused(bool paused)
    {
        paused_ = paused;
        emit pausedChanged();
    }

signals:
    void volatileTextChanged();
    void noticesChanged();
    void pausedChanged();

private:
    Phase phase_ = Phase::idle;
    std::optional<SessionMeta> current_;
    std::vector<TranscriptSegment> segments_;
    QString volatile_;
    bool withoutLiveText_ = false;
    bool paused_ = false;
};

inline QString appLogText()
{
    AppLog::flush();
    return QString::fromUtf8(readFile(AppLog::folder() + QStringLiteral("/orlatch.log")));
}
