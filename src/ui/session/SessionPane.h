#pragma once

#include "base/NextTurn.h"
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
Q_MOC_INCLUDE("base/RowListModel.h")
Q_MOC_INCLUDE("ui/session/transcript/TranscriptTab.h")
Q_MOC_INCLUDE("ui/session/commands/PageCommands.h")

class AppModel;
class RowListModel;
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
class PageDialogs;
class PlayerWindow;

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

// The page of one recording: the one copy of the state its head, tabs, cards,
// bars, menus and player share for as long as the page lives (each value with its
// change signal, which every part that shows it follows), what it shows of the
// recording's files and jobs, and its own operations. Everything it shows is read
// from the central model after the model's revision, so a change of the recording's
// files renders the page again, once a turn; each piece sets only the values that
// changed. It writes no file itself: every lasting change is one operation of the
// model. Main thread only.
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
    Q_PROPERTY(RowListModel* tabs READ tabs CONSTANT)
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
    static QString byteCountText(qint64 bytes);
    // The trimmed text of 1 to 30 characters selected in the transcript sentence
    // view that has the focus (an item marked with the property "sentenceText"); else empty.
    static QString selectedSentenceText(QObject* focused);

    // The page came on screen: the title follows the stored one, a pending seek for
    // this recording is taken, the media are loaded and played from the source time.
    Q_INVOKABLE void shown();
    // The page left the screen: the player stops and lets its files go.
    Q_INVOKABLE void hidden();
    // Another page replaced this one: off screen for good, whatever its view still says, and
    // deaf to the model from now on (it may live on a few turns while its view is taken down).
    void retire();
    // A review mark at the playback time (5 s earlier while playing); nothing without
    // a file, when paused at the start, or while this recording is being recorded.
    Q_INVOKABLE void markAtPlayback();
    // The recorder records this very recording.
    bool beingRecorded() const;

    // Everything the page shows, read again now (it also happens on its own after
    // each change of the model, once per turn of the event loop).
    void render();

    SessionHead* head() const { return head_; }
    RowListModel* tabs() const { return tabs_; }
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

    // --- The page's state ---------------------------------------------------------------
    // The one copy of what the head, the tabs, the cards, the bars, the menus and the
    // player share: every part of the page reads and changes it here and follows its
    // signals, so a change from any control reaches every part that shows it.
    const QUuid paneID = QUuid::createUuid();

    PlayerWindow* playerWindow() const;
    void setPlayerWindow(PlayerWindow* window);
    bool copied() const { return copied_; }
    void setCopied(bool on);
    // The speaker being renamed and the name typed for it.
    const std::optional<QString>& renamingSpeaker() const { return renamingSpeaker_; }
    QString speakerName() const { return speakerName_; }
    void renameSpeaker(const std::optional<QString>& speaker, const QString& name = {});
    void setSpeakerName(const QString& name);
    bool showRaw() const { return showRaw_; }
    void setShowRaw(bool raw);
    // The replace sheet is open, and the text it started with.
    bool replacing() const { return replacing_; }
    QString replaceSeed() const { return replaceSeed_; }
    void setReplacing(bool open, const QString& seed = {});
    // The paragraph whose action bar shows, the one whose bar is under the pointer, the one under the pointer.
    std::optional<int> hoveredParagraph() const { return hoveredParagraph_; }
    std::optional<int> barHovered() const { return barHovered_; }
    std::optional<int> insideParagraph() const { return insideParagraph_; }
    void setHoveredParagraph(std::optional<int> paragraph);
    void setBarHovered(std::optional<int> paragraph);
    void setInsideParagraph(std::optional<int> paragraph);
    // The transcript scrolls once to the paragraph starting there (the same time again scrolls again).
    std::optional<double> scrollTarget() const { return scrollTarget_; }
    void scrollTo(std::optional<double> start);
    QString question() const { return question_; }
    void setQuestion(const QString& text);
    QString asking() const { return asking_; }
    void setAsking(const QString& question);
    const std::optional<Slide>& openSlide() const { return openSlide_; }
    void setOpenSlide(const std::optional<Slide>& slide);
    // The find bar's query (none: the bar is closed), its current match and whether its field has the keyboard.
    const std::optional<QString>& find() const { return find_; }
    int findIndex() const { return findIndex_; }
    bool findFocused() const { return findFocused_; }
    void setFind(const std::optional<QString>& query, int index = 0);
    void setFindIndex(int index);
    void setFindFocused(bool focused);
    // The transcript tab's find, through its find bar: opened with a query (none keeps an
    // open bar's, else ""), stepped ±1, closed.
    void openFind(const std::optional<QString>& query);
    void stepFind(int step);
    void closeFind();
    bool following() const { return following_; }
    void setFollowing(bool on);
    std::optional<double> followTarget() const { return followTarget_; }
    void setFollowTarget(std::optional<double> start);
    // Marks-only review and the one kind it keeps (none: every kind); reviewing closes the find bar.
    bool onlyMarks() const { return onlyMarks_; }
    const std::optional<MarkKind>& markFilter() const { return markFilter_; }
    void setOnlyMarks(bool on, const std::optional<MarkKind>& kind = std::nullopt);
    // The mark whose note is being edited, and the note typed.
    const std::optional<Mark>& editingMark() const { return editingMark_; }
    QString markNote() const { return markNote_; }
    void editMarkNote(const std::optional<Mark>& mark);
    void setMarkNote(const QString& note);
    const std::optional<QDateTime>& shownAsk() const { return shownAsk_; }
    void setShownAsk(const std::optional<QDateTime>& at);
    bool askFocused() const { return askFocused_; }
    void setAskFocused(bool focused);
    bool quickShown() const { return quickShown_; }
    void setQuickShown(bool shown);
    bool quickHovered() const { return quickHovered_; }
    void setQuickHovered(bool hovered);
    const QStringList& customQuick() const { return customQuick_; }
    void setCustomQuick(const QStringList& questions);
    // The paragraph editor: on the paragraph starting at `start` with `text`; none closes it.
    const std::optional<double>& editingStart() const { return editingStart_; }
    QString editText() const { return editText_; }
    void editParagraph(const std::optional<double>& start, const QString& text = {});
    void setEditText(const QString& text);
    const QStringList& translationTargets() const { return translationTargets_; }
    void setTranslationTargets(const QStringList& targets);
    // The two settings shared by every page.
    int videoAutoShow() const;
    void setVideoAutoShow(int value);
    bool showTranslation() const;
    void setShowTranslation(bool on);

    // --- Undoing a change of the hand edits ----------------------------------------------
    static constexpr int undoOfferMs = 8000;
    struct UndoEntry {
        TranscriptEdits edits;  // before the change
        std::optional<TranscriptEdits> after;
        QString label;
        QDateTime at;
    };
    const std::optional<UndoEntry>& undoEdits() const { return undoEdits_; }
    // A change of the recording's hand edits that can be undone for 8 s: `change` stores it
    // (the reason when it could not). Only a change that was stored, and changed
    // something, is offered; a newer offer replaces an older one. Returns the reason.
    std::optional<QString> changeEdits(const QString& label, const std::function<std::optional<QString>()>& change);
    // The offer withdrawn (a text correction makes none of its own).
    void clearUndo();
    // "撤销": the edits before the change stored again; refused, the offer stays and says why.
    void undo();

    // --- What the page knows of the recording's files ------------------------------------
    // Read once after each change of them (the model's revision), for every part of the page.
    struct Files {
        std::optional<QString> video;  // the screen video
        qint64 videoBytes = 0;
        bool audio = false;            // audio.m4a
        bool text = false;             // a transcript with words
        int slides = 0;
        int marks = 0;
        std::optional<QString> translation;  // the target of a translation with paragraphs
        bool speakers = false;         // speakers.json
        bool backup = false;           // the transcript before the last re-transcription
        int handEdits = 0;
        bool operator==(const Files&) const = default;
    };
    const Files& files() const { return files_; }

    // --- Operations shared by the page's controls -----------------------------------------
    // Transcribing again, for every control that offers it (the more menu's languages, the
    // language card, the gaps card): asked first when the transcript has hand edits; then
    // the paragraph editor closes and the model's job starts. None: the recording's own language.
    void retranscribe(const std::optional<QString>& locale);
    // The page's questions and save dialogs, and the share client.
    PageDialogs& dialogs() const;
    ShareCenter& sharing() const;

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
    void playerWindowChanged();
    void copiedChanged();
    void renameChanged();
    void showRawChanged();
    void replaceChanged();
    void hoverChanged();
    void scrollTargetChanged();  // the transcript scrolls to `scrollTarget` once
    void questionChanged();
    void askingChanged();
    void openSlideChanged();
    void findChanged();
    void followingChanged();
    void onlyMarksChanged();  // marks-only review or its kind
    void markNoteChanged();
    void shownAskChanged();
    void askFocusedChanged();
    void quickChanged();  // shown or hovered
    void customQuickChanged();
    void editingChanged();
    void editTextChanged();
    void translationTargetsChanged();
    void showTranslationChanged();
    void videoAutoShowChanged();
    void undoChanged();
    void filesChanged();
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
    void readFiles();
    void followMeta();
    void takePendingSeek();
    void loadMedia(bool startUp = false);

    AppModel& model_;
    SessionMeta meta_;
    SessionPaneHooks hooks_;
    // The page's state.
    Tab tab_;
    VideoPlace videoPlace_ = VideoPlace::hidden;
    std::optional<double> source_;
    bool noSource_ = false;
    bool showText_ = false;
    bool askOpen_ = false;
    bool editingOutline_ = false;
    std::optional<QString> draft_;
    QPointer<PlayerWindow> playerWindow_;
    bool copied_ = false;
    std::optional<QString> renamingSpeaker_;
    QString speakerName_;
    bool showRaw_ = false;
    bool replacing_ = false;
    QString replaceSeed_;
    std::optional<int> hoveredParagraph_;
    std::optional<int> barHovered_;
    std::optional<int> insideParagraph_;
    std::optional<double> scrollTarget_;
    QString question_;
    QString asking_;
    std::optional<Slide> openSlide_;
    std::optional<QString> find_;
    int findIndex_ = 0;
    bool findFocused_ = false;
    bool following_ = true;
    std::optional<double> followTarget_;
    bool onlyMarks_ = false;
    std::optional<MarkKind> markFilter_;
    std::optional<Mark> editingMark_;
    QString markNote_;
    std::optional<QDateTime> shownAsk_;
    bool askFocused_ = false;
    bool quickShown_ = false;
    bool quickHovered_ = false;
    QStringList customQuick_;
    std::optional<double> editingStart_;
    QString editText_;
    std::optional<UndoEntry> undoEdits_;
    QStringList translationTargets_;
    // What the page shows of the files and jobs, as the last render found it.
    Files files_;
    bool showsReport_ = false;
    bool hasMedia_ = false;
    bool hasVideo_ = false;
    QString videoJob_;
    bool fullRenderAsked_ = false;
    NextTurn render_;
    bool onScreen_ = false;
    bool retired_ = false;
    quint64 mediaLoads_ = 0;  // only the newest load goes on to what follows it

    SessionHead* head_;
    RowListModel* tabs_;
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
    ShareCenter* sharing_;
    PageCommands* commands_ = nullptr;
};
