/*
 * Builds a test's world in steps: SetUp makes the recorder, library() opens the store on first
 * use, and make() gives both to a new AppModel. A test therefore seeds recordings and fills
 * `services` before make(), then moves the recorder's phase by hand and waits on the event loop
 * for the model to follow. TearDown takes the model down before the store it was built on.
 */
#pragma once

// A central model over a temporary library with real files, and a recorder the
// test drives by hand.

#include "app/model/AppModel.h"
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "services/Recorder.h"
#include "support/Await.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimeZone>

#include "support/Testing.h"

#include <functional>
#include <memory>

class FakeRecorder : public Recorder {
public:
    Phase phase() const override { return phase_; }
    bool paused() const override { return paused_; }
    std::optional<SessionMeta> current() const override { return current_; }
    std::vector<TranscriptSegment> segments() const override { return segments_; }

    void setPhase(Phase phase)
    {
        // willChange goes out while the getters still give the old phase, phaseChanged once they
        // give the new one.
        emit willChange();
        phase_ = phase;
        emit phaseChanged();
    }
    void setCurrent(const std::optional<SessionMeta>& meta)
    {
        emit willChange();
        current_ = meta;
    }
    void setPaused(bool paused)
    {
        emit willChange();
        paused_ = paused;
    }

private:
    Phase phase_ = Phase::idle;
    bool paused_ = false;
    std::optional<SessionMeta> current_;
    std::vector<TranscriptSegment> segments_;
};

inline bool waitFor(const std::function<bool()>& condition, int ms = 10'000)
{
    return waitUntil(condition, std::chrono::milliseconds(ms));
}

// Runs what the model queued for the main thread's next turns.
inline void settle()
{
    // Several turns, because an event handled in one may post another; work on other threads needs
    // waitFor.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        L10n::useInterfaceLanguage(false);
        recorder = std::make_shared<FakeRecorder>();
    }

    void TearDown() override
    {
        model.reset();
        store.reset();
    }

    SessionStore& library()
    {
        if (!store)
            store = std::make_unique<SessionStore>();
        return *store;
    }

    AppModel& make()
    {
        services.recorder = recorder;
        // The new model is built before the assignment destroys an earlier one; a test that must
        // not have both alive resets `model` first.
        model = std::make_unique<AppModel>(library(), services);
        return *model;
    }

    // A finished recording made on the given day of March 2025.
    SessionMeta addRecording(int day, const QString& title = QStringLiteral("讲座"),
                             const QString& locale = QStringLiteral("zh-CN"))
    {
        SessionMeta meta = library().create(RecordingKind::online, locale,
                                            QDateTime(QDate(2025, 3, day), QTime(10, 0), QTimeZone::utc()));
        meta.title = title;
        meta.titleIsAutomatic = false;
        meta.state = SessionMeta::State::ready;
        meta.duration = 600;
        library().save(meta);
        return meta;
    }

    QString path(const QString& name, const QString& id) { return library().file(name, id); }

    // Declared first and so destroyed last: the store, services and model below go while their
    // folder still exists.
    TempHome home;
    std::unique_ptr<SessionStore> store;
    std::shared_ptr<FakeRecorder> recorder;
    AppServices services;
    std::unique_ptr<AppModel> model;
};
