/*
 * Replaces the services around the model with scripted ones, so a test can drive a whole chain of
 * jobs and then read what was asked for and in which order. The speaker, screen and report
 * services append a line per request to one shared log, which makes the order between them
 * checkable. The recorder and the mark panel keep their own records instead. SetUp fills the
 * service set, and the model must be made after that; makeScripted also puts in the recorder.
 */
#pragma once

// The central model's jobs with the desktop's notices on a private bus and a
// language-model service on 127.0.0.1 (SummaryFixture), a recorder the test
// plays by hand, and the later subsystems' steps written into one log.

#include "SummaryFixture.h"

#include "recording/EngineAudio.h"
#include "services/RecordingPrefs.h"
#include "speech/SpeechFixtures.h"
#include "support/RawAudio.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

// The recogniser's US English model and pocketsphinx-testdata's LibriVox speech.
inline bool speechRecognitionInstalled() { return usEnglishModelInstalled() && !librivox().empty(); }

// Real speech for the recogniser as raw audio.pcm: one LibriVox utterance.
inline bool writeSpeech(const QString& raw)
{
    // Looks for one sentence by its reference text. The result is false when the sentence is not
    // in the data or has no samples, so a caller can tell that there is nothing to recognise.
    for (const Utterance& u : librivox()) {
        if (u.reference == QStringLiteral("he was not an ill disposed young man")) {
            writeFile(raw, bytesOf(u.samples));
            return !u.samples.empty();
        }
    }
    return false;
}

// A recorder that keeps what it was asked and plays the recorder's part of it:
// a start makes a recording in progress, marks go into its list, pauses flip.
class ScriptedRecorder : public Recorder {
public:
    struct Start {
        RecordingKind kind;
        bool includesMic;
        std::optional<QString> app;
        ScreenMode screen;
        QString locale;
        std::optional<QString> title;
    };

    // Only a reference to the store is kept, so the store must outlive the recorder.
    explicit ScriptedRecorder(SessionStore& store) : store_(store) {}

    Phase phase() const override { return phase_; }
    bool paused() const override { return paused_; }
    double elapsed() const override { return elapsed_; }
    std::optional<SessionMeta> current() const override { return current_; }
    std::vector<Mark> marks() const override { return marks_; }
    bool stoppedForLowDisk() const override { return diskStop; }

    QCoro::Task<> start(RecordingKind kind, bool includesMic, std::optional<QString> app, ScreenMode screen,
                        QString locale, std::optional<QString> title) override
    {
        // The request is noted before the outcome is decided, so a start that fails is still
        // counted. A failed start leaves phase and current recording alone and sends no signal.
        starts.push_back({kind, includesMic, app, screen, locale, title});
        if (!startSucceeds)
            co_return;
        SessionMeta meta = store_.create(kind, locale);
        if (title)
            meta.title = *title;
        // Set before the phase changes, so whoever reacts to phaseChanged already finds the
        // recording.
        current_ = meta;
        setPhase(Phase::recording);
    }

    QCoro::Task<> stop() override
    {
        ++stops;
        if (!current_)
            co_return;
        // Works on a copy, because current_ is cleared before finished is sent with it. By then
        // the recording is saved as ready, with elapsed_ as its duration, and the recorder is idle
        // again. Stopping with no recording is counted but sends nothing.
        SessionMeta meta = *current_;
        meta.state = SessionMeta::State::ready;
        meta.duration = elapsed_;
        store_.save(meta);
        current_.reset();
        marks_.clear();
        paused_ = false;
        setPhase(Phase::idle);
        emit finished(meta);
    }

    void togglePause() override
    {
        ++pauseToggles;
        paused_ = !paused_;
        emit phaseChanged();
    }

    std::optional<size_t> addMark(const QString& note) override
    {
        if (phase_ != Phase::recording || paused_ || !current_)
            return std::nullopt;
        // The mark is set five seconds back, but not before the start: 42 gives 37 and 3 gives 0.
        // The index returned is the mark's place in the list just saved.
        marks_.push_back(Mark{std::max(0.0, elapsed_ - 5), note.trimmed(), std::nullopt});
        store_.saveMarks(marks_, current_->id);
        return marks_.size() - 1;
    }

    void updateMark(const QString& session, double time, const std::optional<QString>& note,
                    const std::optional<MarkKind>& kind) override
    {
        // The log line holds session, time and note, with "-" when no note was given, for example
        // "<id> 37 -". It is written even if no mark matches.
        updates.push_back(session + u' ' + QString::number(time) + u' ' + note.value_or(QStringLiteral("-")));
        // Marks of the recording in progress come from memory, those of any other from the store.
        // Times are compared exactly, so the caller has to pass the stored value; every mark at
        // that time is changed. A note or kind not given keeps its old value.
        std::vector<Mark> list = current_ && current_->id == session ? marks_ : store_.marks(session);
        for (Mark& m : list)
            if (m.time == time) {
                if (note)
                    m.note = note->trimmed();
                if (kind)
                    m.kind = kind;
            }
        if (current_ && current_->id == session)
            marks_ = list;
        store_.saveMarks(list, session);
    }

    void setPhase(Phase phase)
    {
        // Sent while phase_ still has the old value, so a listener can see the state before and
        // after the change.
        emit willChange();
        phase_ = phase;
        emit phaseChanged();
    }

    std::vector<Start> starts;
    int stops = 0;
    int pauseToggles = 0;
    bool startSucceeds = true;
    bool diskStop = false;  // the recording handed over was stopped by the disk guard
    double elapsed_ = 42;
    QStringList updates;

private:
    SessionStore& store_;
    Phase phase_ = Phase::idle;
    bool paused_ = false;
    std::optional<SessionMeta> current_;
    std::vector<Mark> marks_;
};

// Every step a later subsystem does for the chain, in the order it was asked.
struct StepLog {
    QStringList steps;
    void add(const QString& step) { steps.append(step); }
};

class LoggedSpeakers : public SpeakerService {
public:
    explicit LoggedSpeakers(std::shared_ptr<StepLog> log) : log_(std::move(log)) {}
    QCoro::Task<> separate(AppModel& model, QString id, bool manual) override
    {
        log_->add(QStringLiteral("speakers %1 %2").arg(id, manual ? QStringLiteral("manual") : QStringLiteral("auto")));
        // Shows the job as the speaker job would while it works.
        sawJob = model.speakerJobs().contains(id);
        // Without a co_ keyword in the body this would be an ordinary function and would have to
        // return a task itself.
        co_return;
    }
    QCoro::Task<QMap<QString, std::vector<float>>> voiceVectors(QString audio,
                                                               QMap<QString, std::vector<TimeSpan>> spans) override
    {
        // Only the file name is logged, so expected lines do not depend on the folder. The spans
        // are kept before the failure is raised, so a test can check them in that case too.
        log_->add(QStringLiteral("voices ") + QFileInfo(audio).fileName());
        lastSpans = spans;
        if (failVoices)
            throw std::runtime_error("no voices");
        QMap<QString, std::vector<float>> out;
        // Each voice gets a vector whose second value is its number of spans: three spans give
        // {0.5, 3}. Different counts thus make vectors a test can tell apart.
        for (auto it = spans.cbegin(); it != spans.cend(); ++it)
            out.insert(it.key(), {0.5f, float(it.value().size())});
        co_return out;
    }
    bool sawJob = false;
    bool failVoices = false;
    QMap<QString, std::vector<TimeSpan>> lastSpans;

private:
    std::shared_ptr<StepLog> log_;
};

class LoggedScreen : public ScreenService {
public:
    explicit LoggedScreen(std::shared_ptr<StepLog> log) : log_(std::move(log)) {}
    QCoro::Task<SlideResult> extractSlides(AppModel&, QString id, QString, double offset,
                                           std::function<void(double)> progress) override
    {
        log_->add(QStringLiteral("slides %1 %2").arg(id).arg(offset));
        // Reports progress once, before the result, so the function passed in must not be empty:
        // calling an empty std::function throws.
        progress(0.5);
        co_return SlideResult{3, false};
    }
    QCoro::Task<> checkBlackBars(AppModel&, QString id, bool manual) override
    {
        log_->add(QStringLiteral("blackbars %1 %2").arg(id, manual ? QStringLiteral("manual") : QStringLiteral("auto")));
        co_return;
    }

private:
    std::shared_ptr<StepLog> log_;
};

class LoggedReports : public ReportService {
public:
    explicit LoggedReports(std::shared_ptr<StepLog> log) : log_(std::move(log)) {}
    QCoro::Task<> run(AppModel&, SessionMeta meta, OutputLanguage, LLMClient, bool open) override
    {
        log_->add(QStringLiteral("report %1 %2").arg(meta.id, open ? QStringLiteral("open") : QStringLiteral("closed")));
        co_return;
    }

private:
    std::shared_ptr<StepLog> log_;
};

class LoggedPane : public RecordPaneService {
public:
    void showMarkPanel(double time, std::function<void(const QString&, MarkKind)> onSave) override
    {
        shown.push_back(time);
        // Kept so the test can play the user and save the mark whenever it likes. Opening the
        // panel again replaces it, and closing does not clear it.
        save = std::move(onSave);
    }
    void closeMarkPanel() override { ++closes; }
    std::vector<double> shown;
    std::function<void(const QString&, MarkKind)> save;
    int closes = 0;
};

class JobsFixture : public SummaryFixture {
protected:
    void SetUp() override
    {
        SummaryFixture::SetUp();
        // Created here but not yet put among the services; that is left to makeScripted. The
        // fixture keeps pointers of the concrete types, because the services do not offer the
        // extra fields that tests set and read.
        scripted = std::make_shared<ScriptedRecorder>(library());
        speakers = std::make_shared<LoggedSpeakers>(trail);
        screen = std::make_shared<LoggedScreen>(trail);
        pane = std::make_shared<LoggedPane>();
        services.speakers = speakers;
        services.screen = screen;
        services.reports = std::make_shared<LoggedReports>(trail);
        services.recordPane = pane;
        services.audio = std::make_shared<EngineAudio>();
    }

    AppModel& makeScripted()
    {
        // The recorder has to be in place first, since the model is given the services when it is
        // constructed.
        services.recorder = scripted;
        model = std::make_unique<AppModel>(library(), services);
        return *model;
    }

    // Initialised with the fixture object, so it already exists when SetUp hands it to the logging
    // services.
    std::shared_ptr<StepLog> trail = std::make_shared<StepLog>();
    std::shared_ptr<ScriptedRecorder> scripted;
    std::shared_ptr<LoggedSpeakers> speakers;
    std::shared_ptr<LoggedScreen> screen;
    std::shared_ptr<LoggedPane> pane;
};
