#pragma once

#include "library/Mark.h"
#include "library/SessionMeta.h"
#include "library/Slide.h"
#include "library/TranscriptEdits.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

Q_MOC_INCLUDE("ui/session/PageNotices.h")
Q_MOC_INCLUDE("ui/session/ReportWebView.h")
Q_MOC_INCLUDE("ui/session/SessionHead.h")
Q_MOC_INCLUDE("player/MediaPlayer.h")
Q_MOC_INCLUDE("ui/player/DockPlayer.h")
Q_MOC_INCLUDE("ui/session/SessionReport.h")
Q_MOC_INCLUDE("ui/session/SourceCard.h")
Q_MOC_INCLUDE("ui/session/SummaryControls.h")
Q_MOC_INCLUDE("ui/session/SummaryTab.h")
Q_MOC_INCLUDE("ui/session/models/PageRows.h")
Q_MOC_INCLUDE("ui/session/transcript/TranscriptTab.h")
Q_MOC_INCLUDE("ui/session/commands/PageCommands.h")

class AppModel;
class PageRows;
class OutlineSheet;
class PageNotices;
class ReportWebView;
class SessionHead;
class DockPlayer;
class MediaPlayer;
class SessionReport;
class SourceCard;
class SummaryControls;
class SummaryTab;
class TranscriptTab;
class PageCommands;
class ShareCenter;
class SpotlightCenter;
class WindowDialogs;

// What the main window lends a recording's page.
struct SessionPaneHooks {
    // A link the page does not take itself (web and mail links, other recordings):
    // true when it went somewhere.
    std::function<bool(const QString&)> openLink;
    // The series menu of the recording: {label, items: [{title, name}], canRemove}.
    std::function<QVariantMap(const SessionMeta&)> seriesMenu;
    // Asks for a new series' name and files the recording under it.
    std::function<void(const QString& id)> newSeries;
    // The window's one outline editor.
    OutlineSheet* outline = nullptr;
    // The share client (none: the app's one); the window's alert for the page's
    // questions; the one-time hints (none: no hints).
    ShareCenter* sharing = nullptr;
    std::function<void(const QString& message, const QString& informative, const QStringList& buttons,
                       std::function<void(int)> answered)>
        ask;
    SpotlightCenter* spotlight = nullptr;
};

// The page of one recording: the state its head, tabs, cards, bars and player
// share for as long as the page lives, what it shows of the recording's files and
// jobs, and its own operations. Everything it shows is read from the central
// model after the model's revision, so a change of the recording's files renders
// the page again; each piece sets only the values that changed. It writes no file
// itself: every lasting change is one operation of the model. Main thread only.
class SessionPane : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(bool online READ online NOTIFY metaChanged)
    Q_PROPERTY(QString tab READ tabName WRITE setTabName NOTIFY tabChanged)
    Q_PROPERTY(bool showsReport READ showsReport NOTIFY showsReportChanged)
    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY mediaChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY mediaChanged)
    Q_PROPERTY(QString videoPlace READ videoPlaceName NOTIFY videoPlaceChanged)
    // The in-page video panel shows: every column keeps 300 px free on its right.
    Q_PROPERTY(bool videoPanelShown READ videoPanelShown NOTIFY videoPlaceChanged)
    Q_PROPERTY(QVariant source READ sourceValue WRITE setSourceValue NOTIFY sourceChanged)
    Q_PROPERTY(bool noSource READ noSource NOTIFY noSourceChanged)
    Q_PROPERTY(bool showText READ showText WRITE setShowText NOTIFY showTextChanged)
    Q_PROPERTY(bool askOpen READ askOpen WRITE setAskOpen NOTIFY askOpenChanged)
    Q_PROPERTY(bool editingOutline READ editingOutline NOTIFY editingOutlineChanged)
    // The black-bar check of the video: its status while it runs, else empty.
    Q_PROPERTY(QString videoJob READ videoJob NOTIFY videoJobChanged)
    Q_PROPERTY(SessionHead* head READ head CONSTANT)
    // The tab group: {key, title, symbol} of each tab shown.
    Q_PROPERTY(PageRows* tabs READ tabs CONSTANT)
    Q_PROPERTY(SummaryTab* summary READ summary CONSTANT)
    Q_PROPERTY(SummaryControls* controls READ controls CONSTANT)
    Q_PROPERTY(SessionReport* report READ report CONSTANT)
    Q_PROPERTY(ReportWebView* reportView READ reportView CONSTANT)
    Q_PROPERTY(PageNotices* notices READ notices CONSTANT)
    Q_PROPERTY(MediaPlayer* player READ player CONSTANT)
    // The dock player of the bottom bar, on the page's player.
    Q_PROPERTY(DockPlayer* dock READ dock CONSTANT)
    Q_PROPERTY(SourceCard* sourceCard READ sourceCard CONSTANT)
    Q_PROPERTY(TranscriptTab* transcript READ transcript CONSTANT)
    // The menus, overlays, slides, ask box, keys and automation of the page.
    Q_PROPERTY(PageCommands* commands READ commands CONSTANT)

public:
    enum class Tab { summary, transcript, slides, ask };
    enum class VideoPlace { hidden, page, window };
    static constexpr std::array<Tab, 4> allTabs = {Tab::summary, Tab::transcript, Tab::slides, Tab::ask};
    static QString rawValue(Tab tab);
    static std::optional<Tab> tabFromRawValue(const QString& raw);
    // The first tab of a new page by the automation switch "KestTab": "summary",
    // "transcript" or "slides" open that tab, anything else the summary.
    static Tab initialTab(const std::optional<QString>& switchValue);
    bool onScreen() const { return onScreen_; }
    static QString rawValue(VideoPlace place);

    static inline const QString tabSwitch = QStringLiteral("KestTab");
    static inline const QString videoAutoShowKey = QStringLiteral("videoAutoShow");
    static inline const QString showTranslationKey = QStringLiteral("OrlatchShowTranslation");
    static inline const QString quickQuestionsKey = QStringLiteral("OrlatchQuickQuestions");
    static constexpr int noSourceMs = 2500;

    SessionPane(AppModel& model, SessionMeta meta, SessionPaneHooks hooks = {}, QObject* parent = nullptr);
    ~SessionPane() override;

    AppModel& model() const { return model_; }
    const SessionMeta& meta() const { return meta_; }
    QString id() const { return meta_.id; }
    bool online() const { return meta_.kind == RecordingKind::online; }
    const SessionPaneHooks& hooks() const { return hooks_; }

    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    QString tabName() const { return rawValue(tab_); }
    void setTabName(const QString& name);
    // Summary and transcript always; slides when the recording has slides or a video; never ask.
    std::vector<Tab> visibleTabs();
    // "报告" for the summary tab of an online recording that has a report shown, else its own title.
    QString tabTitle(Tab tab);
    static QString tabSymbol(Tab tab);

    // The summary tab of an online recording with a report, asked for no text summary, with no job running.
    bool showsReport() const { return showsReport_; }
    bool hasMedia() const { return hasMedia_; }
    bool hasVideo() const { return hasVideo_; }

    VideoPlace videoPlace() const { return videoPlace_; }
    QString videoPlaceName() const { return rawValue(videoPlace_); }
    void setVideoPlace(VideoPlace place);
    bool videoPanelShown() const;

    const std::optional<double>& source() const { return source_; }
    // Shows the source card at a moment of the recording; none closes it.
    void setSource(std::optional<double> seconds);
    QVariant sourceValue() const { return source_ ? QVariant(*source_) : QVariant(); }
    void setSourceValue(const QVariant& value);
    bool noSource() const { return noSource_; }
    // "这一条没找到对应的原话…" for 2.5 s; each call times its own wait, the first to end clears it.
    void flashNoSource();
    bool showText() const { return showText_; }
    void setShowText(bool on);
    bool askOpen() const { return askOpen_; }
    void setAskOpen(bool open);
    bool editingOutline() const { return editingOutline_; }
    QString videoJob() const { return videoJob_; }

    // The draft of the summary editor; none while it is closed.
    const std::optional<QString>& draft() const { return draft_; }
    void setDraft(const std::optional<QString>& draft);

    // Opens the window's outline editor on the recording's outline.md.
    Q_INVOKABLE void editOutline();

    // The page's one handler of links clicked in its texts: citation links open a
    // recording at a time, time links play this one from theirs, web and mail links
    // go to the desktop, our own only for recordings that exist; anything else opens
    // nothing. A time counts only when finite, and is held to the recording's length.
    // True when the link was taken.
    Q_INVOKABLE bool openLink(const QString& link);
    // A time link of the report page or the page's texts: plays from there when the
    // player has a file, and shows the source card for that moment.
    void playMoment(double seconds);
    // A time from a link, held to the recording (and to the player's length when it
    // is longer); none when it is not a finite number.
    std::optional<double> clampedMoment(double seconds) const;

    // The file's size as the file manager writes it ("1.2 MB"); a missing file gives 0 bytes.
    static QString fileSizeText(const QString& path);
    // The trimmed text of 1 to 30 characters selected in the transcript sentence
    // view that has the focus (an item marked with the property "sentenceText"); else empty.
    static QString selectedSentenceText(QObject* focused);

    // The page came on screen: the title follows the stored one, a pending seek for
    // this recording is taken, the media are loaded and played from the source time.
    Q_INVOKABLE void shown();
    // The page left the screen: the player stops and lets its files go.
    Q_INVOKABLE void hidden();
    // A review mark at the playback time (5 s earlier while playing); nothing without
    // a file, when paused at the start, or while this recording is being recorded.
    Q_INVOKABLE void markAtPlayback();

    // Everything the page shows, read again now (it also happens on its own after
    // each change of the model, once per turn of the event loop).
    void render();

    SessionHead* head() const { return head_; }
    PageRows* tabs() const { return tabs_; }
    SummaryTab* summary() const { return summary_; }
    SummaryControls* controls() const { return controls_; }
    SessionReport* report() const { return report_; }
    ReportWebView* reportView() const { return reportView_; }
    PageNotices* notices() const { return notices_; }
    MediaPlayer* player() const { return player_; }
    DockPlayer* dock() const { return dock_; }
    SourceCard* sourceCard() const { return sourceCard_; }
    TranscriptTab* transcript() const { return transcript_; }
    PageCommands* commands() const { return commands_; }

    // --- Page state the transcript tab, the overlays and the menus use ------------
    // (kept here, with the values the page starts with, so that every part of the
    // page shares one copy of it)
    QPointer<QObject> playerWindow;  // the detached player window while it is open
    bool copied = false;
    std::optional<QString> renamingSpeaker;
    QString speakerName;
    bool showRaw = false;
    bool replacing = false;
    QString replaceSeed;
    std::optional<int> hoveredParagraph;
    std::optional<int> barHovered;
    std::optional<int> insideParagraph;
    std::optional<double> scrollTarget;
    QString question;
    QString asking;
    std::optional<Slide> openSlide;
    std::optional<QString> find;
    int findIndex = 0;
    bool findFocused = false;
    bool following = true;
    std::optional<double> followTarget;
    bool onlyMarks = false;
    std::optional<MarkKind> markFilter;
    std::optional<Mark> editingMark;
    QString markNote;
    std::optional<QString> keyMonitor;
    const QUuid paneID = QUuid::createUuid();
    std::optional<QDateTime> shownAsk;
    bool askFocused = false;
    bool quickShown = false;
    bool quickHovered = false;
    QStringList customQuick;
    std::optional<double> editingStart;
    QString editText;
    struct UndoEntry {
        TranscriptEdits edits;
        std::optional<TranscriptEdits> after;
        QString label;
        QDateTime at;
    };
    std::optional<UndoEntry> undoEdits;
    QStringList translationTargets;
    // The two settings shared by every page.
    int videoAutoShow() const;
    void setVideoAutoShow(int value);
    bool showTranslation() const;
    void setShowTranslation(bool on);

signals:
    void metaChanged();
    void tabChanged();
    void showsReportChanged();
    void mediaChanged();
    void videoPlaceChanged();
    void sourceChanged();
    void noSourceChanged();
    void showTextChanged();
    void askOpenChanged();
    void editingOutlineChanged();
    void videoJobChanged();
    void draftChanged();
    void scrollTargetChanged();  // the transcript scrolls to `scrollTarget` once
    void rendered();  // after each render, for the pieces that follow it
    // The media load of the page's coming on screen is through (and it still is on screen):
    // after playing from the source time, what the page does then.
    void startedUp();
    // The page comes on screen (before its media load starts) / leaves it (before its player lets go).
    void appearing();
    void leaving();

private:
    enum class Scope { jobs, all };
    void scheduleRender(Scope scope);
    void renderJobs();
    void followMeta();
    void takePendingSeek();
    void loadMedia(bool startUp = false);
    bool beingRecorded() const;

    AppModel& model_;
    SessionMeta meta_;
    SessionPaneHooks hooks_;
    Tab tab_;
    bool showsReport_ = false;
    bool hasMedia_ = false;
    bool hasVideo_ = false;
    VideoPlace videoPlace_ = VideoPlace::hidden;
    std::optional<double> source_;
    bool noSource_ = false;
    int noSourceTimers_ = 0;
    quint64 noSourceGeneration_ = 0;
    bool showText_ = false;
    bool askOpen_ = false;
    bool editingOutline_ = false;
    QString videoJob_;
    std::optional<QString> videoFile_;  // as the last render found them
    bool audioExists_ = false;
    std::optional<QString> draft_;
    bool renderQueued_ = false;
    bool fullRenderQueued_ = false;
    bool onScreen_ = false;
    quint64 mediaLoads_ = 0;  // only the newest load goes on to what follows it

    SessionHead* head_;
    PageRows* tabs_;
    SummaryTab* summary_;
    SummaryControls* controls_;
    SessionReport* report_;
    ReportWebView* reportView_;
    PageNotices* notices_;
    MediaPlayer* player_;
    DockPlayer* dock_;
    SourceCard* sourceCard_;
    TranscriptTab* transcript_ = nullptr;
    WindowDialogs* dialogs_;
    PageCommands* commands_;
};
