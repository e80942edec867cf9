#pragma once

#include "ai/LLMClient.h"
#include "exchange/ImportQueue.h"
#include "library/Mark.h"
#include "library/SessionMeta.h"
#include "services/AudioService.h"
#include "summary/OutputLanguage.h"
#include "summary/WriteLanguage.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppModel;
class AskAllState;
struct AskAllEntry;
class HotKeyGrabber;
class KeyFile;
class LocalAIModel;
class LocalAIServer;
class Notifier;
class ProviderStore;
class Recorder;
class Translator;
class UpdateChecker;

// What the central model uses of the subsystems built around it, one small
// interface each. Every base class here is that subsystem's least behaviour:
// the subsystem plugs its real service in by deriving from it and setting it in
// AppServices before the model is made; the model's callers do not change.

// Speech and speakers.
class SpeechService {
public:
    virtual ~SpeechService() = default;
    // The speech locale to suggest for a transcript that reads as another language
    // than `locale` (or, for a short one, whose title does), or none.
    virtual std::optional<QString> languageHint(const QString& locale, const QString& text,
                                                const std::optional<QString>& region,
                                                const std::optional<QString>& title) const;
    // The speech locales the app can transcribe in.
    virtual QStringList supportedLocales() const;
    // Those with a model on this machine. Reads the model files: call it off the main thread.
    virtual QSet<QString> installedLocales() const;
    // What tells a text's language: the language recogniser (fastText, else CLD2);
    // none means there is never a hint.
    virtual LanguageDetector detector() const;
};

// Speech and speakers: the speaker job's work and the voices of a recording.
class SpeakerService {
public:
    virtual ~SpeakerService() = default;
    // Separates the speakers of the recording's audio.m4a into speakers.json, with
    // its progress in the model's speakerJobs and its failures in speakerErrors;
    // the model has checked the job may run and removes the entry afterwards.
    // By default the model's own speaker job on the app's diariser.
    virtual QCoro::Task<> separate(AppModel& model, QString id, bool manual);
    // One voice vector per speaker from its spans (seconds) of the audio file,
    // by default from the app's diariser. Throws when the vectors cannot be made.
    virtual QCoro::Task<QMap<QString, std::vector<float>>> voiceVectors(
        QString audio, QMap<QString, std::vector<TimeSpan>> spans);
};

// Screen and slides: the jobs on a recording's screen video.
class ScreenService {
public:
    struct SlideResult {
        int count = 0;  // slides the recording has now
        bool failed = false;
    };
    virtual ~ScreenService() = default;
    // Slides from the video, progress as a fraction. By default nothing can be
    // extracted: the result says it failed.
    virtual QCoro::Task<SlideResult> extractSlides(AppModel& model, QString id, QString video, double offset,
                                                   std::function<void(double)> progress);
    // Looks for black bars in the .mp4 video and crops them; the model has set its
    // videoJobs entry and removes it afterwards. Nothing by default.
    virtual QCoro::Task<> checkBlackBars(AppModel& model, QString id, bool manual);
};

// The web report.
class ReportService {
public:
    virtual ~ReportService() = default;
    // Builds report.json and the report page with its notices; the model has set
    // the reportJobs entry and removes it afterwards. By default the model's own
    // report job (AppModel::runReportJob).
    virtual QCoro::Task<> run(AppModel& model, SessionMeta meta, OutputLanguage language, LLMClient client,
                              bool open);
};

// The record pane: the floating note panel of a new mark.
class RecordPaneService {
public:
    virtual ~RecordPaneService() = default;
    // Shows the note panel for the mark at `time`; `onSave` gets the note and kind
    // the user gave. Nothing by default.
    virtual void showMarkPanel(double time, std::function<void(const QString&, MarkKind)> onSave);
    // The recording ended: an open note panel goes, handing over what was typed.
    virtual void closeMarkPanel() {}
};

// Summaries and proofreading.
class SummaryService {
public:
    virtual ~SummaryService() = default;
    // Writes a recording's report page again when it has one; never makes a page.
    virtual void refreshReportPage(AppModel& model, const QString& id);
};

// Import, export and sharing.
class ExchangeService {
public:
    virtual ~ExchangeService() = default;
    // The recording's subtitles; by default the readable paragraphs as SRT or WebVTT,
    // shifted by the video offset when there is a video, without a second language.
    virtual std::optional<QString> subtitles(AppModel& model, const QString& id, bool vtt, bool bilingual);
    // Brings the recording's copy in the notes folder up to date; nothing by default.
    virtual void updateNotesCopy(AppModel& model, const SessionMeta& meta);
    // Writes the report page: the written file, or none when the recording has no report.
    // Throws when the page cannot be made or written.
    virtual std::optional<QString> writeReportPage(AppModel& model, const QString& id);
    // Starts the import worker over the model's queue; by default the items wait.
    virtual void startImportWorker(AppModel& model, bool demo);
    // Removes the entry; the import worker also stops it when it runs (by default only removed).
    virtual void cancelImport(AppModel& model, const QUuid& id);
    // A media file's title (MediaImport::title).
    virtual QString mediaTitle(const QUrl& file) const;
    // The web links in a pasted text (LinkImport::links).
    virtual QList<QUrl> links(const QString& text) const;
};

// Asking one recording, a series or all recordings.
class AskService {
public:
    virtual ~AskService() = default;
    // Answers the questions of a file into "<file>.out.json"; nothing without the ask jobs.
    virtual void runAskAllCheck(AppModel& model, const QString& path);
    // The ask-all state of a new model, its history read from ask-all.json under the
    // data root; none without the ask jobs.
    virtual std::shared_ptr<AskAllState> makeAskAllState(AppModel& model);
    // The operations of the page that asks all recordings; nothing without the ask jobs.
    virtual void askAll(AppModel& model, const QString& question);
    virtual QCoro::Task<> prepareAskIndex(AppModel& model);
    virtual void clearAskAll(AppModel& model);
    virtual void deleteAskAllEntry(AppModel& model, const AskAllEntry& entry);
    virtual void deepRead(AppModel& model, const AskAllEntry& entry);
    // Starts answering a question about one recording or a series and returns at
    // once; by default nothing is asked.
    virtual void ask(AppModel& model, const QString& question, const QString& id);
    virtual void askSeries(AppModel& model, const QString& name, const QString& question);
};

// The recording engine's meeting centre, the caption window and the screen range picker.
class LiveService {
public:
    virtual ~LiveService() = default;
    virtual void startMeetingCenter(AppModel& model);
    // True once for the recording the user chose, on the meeting card, not to keep.
    virtual bool takeDiscard(const QString& id);
    virtual void bindCaptionWindow(Recorder& recorder);
    virtual void showCaptionDemo(AppModel& model);
    virtual void showRangeDemo(AppModel& model, const QImage& image);
};

// The start-up switches' run commands ("summary", "report", …) on one recording;
// by default AppModel::runCommand().
class AutomationService {
public:
    virtual ~AutomationService() = default;
    virtual void runCommand(AppModel& model, const QString& id, const QString& command);
};

// The desktop around the app.
class DesktopService {
public:
    virtual ~DesktopService() = default;
    // Shows a file or folder selected in the file manager.
    virtual void reveal(const QString& path);
    // Opens a file with the desktop's default application for its type.
    virtual void open(const QString& path);

    // Told when the desktop had nothing to show (`reveal` true) or open the item with;
    // the window says so. Called on the main thread, later.
    std::function<void(const QString& path, bool reveal)> refused;
};

// Onboarding: the hints of the spotlight tour.
class GuideService {
public:
    virtual ~GuideService() = default;
    // Removes "spotlight.recordTips" and "spotlight.videoButton", sets "recordTipsSeen"
    // to false and "videoAutoShow" to 0, so that the hints show again.
    virtual void resetGuides();
};

struct AppServices {
    std::shared_ptr<Recorder> recorder;  // none: a recorder that never records
    std::shared_ptr<SpeechService> speech = std::make_shared<SpeechService>();
    std::shared_ptr<SpeakerService> speakers = std::make_shared<SpeakerService>();
    std::shared_ptr<AudioService> audio = std::make_shared<AudioService>();
    std::shared_ptr<ScreenService> screen = std::make_shared<ScreenService>();
    std::shared_ptr<ReportService> reports = std::make_shared<ReportService>();
    std::shared_ptr<RecordPaneService> recordPane = std::make_shared<RecordPaneService>();
    std::shared_ptr<SummaryService> summaries = std::make_shared<SummaryService>();
    std::shared_ptr<ExchangeService> exchange = std::make_shared<ExchangeService>();
    std::shared_ptr<AskService> ask = std::make_shared<AskService>();
    std::shared_ptr<LiveService> live = std::make_shared<LiveService>();
    std::shared_ptr<AutomationService> automation = std::make_shared<AutomationService>();
    std::shared_ptr<DesktopService> desktop = std::make_shared<DesktopService>();
    std::shared_ptr<GuideService> guides = std::make_shared<GuideService>();

    // The local model servers, held while a recording runs, and the local chat model;
    // none leaves them alone (tests).
    LocalAIServer* chatServer = nullptr;
    LocalAIServer* searchServer = nullptr;
    LocalAIModel* chatModel = nullptr;
    UpdateChecker* updates = nullptr;  // none: no update checks
    // The connected services and their keys; none: the shared ones.
    ProviderStore* providers = nullptr;
    KeyFile* keys = nullptr;
    Notifier* notifier = nullptr;  // none: the shared notifier
    HotKeyGrabber* hotKeys = nullptr;  // none: the session's display
    Translator* translator = nullptr;  // on-device translation; none: the shared one

    // The library is read on a worker thread once the model is made, the newest rows first
    // (the app's start); otherwise at once, in the constructor.
    bool readLibraryAside = false;

    // What the shared model is made with: the shared servers, model and update
    // checker, and whatever services the subsystems set here before that.
    static AppServices& standard();
};
