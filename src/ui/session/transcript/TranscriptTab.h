#pragma once

#include "app/model/AppModel.h"
#include "base/NextTurn.h"
#include "library/FoldedText.h"
#include "player/MediaPlayer.h"
#include "ui/session/models/TranscriptFilter.h"
#include "ui/session/models/TranscriptRows.h"
#include "ui/session/SessionPane.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("ui/session/transcript/ReplaceSheet.h")
Q_MOC_INCLUDE("ui/session/transcript/TranscriptEditing.h")
Q_MOC_INCLUDE("ui/session/transcript/TranscriptFindBar.h")
Q_MOC_INCLUDE("ui/session/transcript/TranscriptToolbar.h")

class PlaybackFollower;
class ReplaceSheet;
class TranscriptEditing;
class TranscriptFindBar;
class TranscriptToolbar;

// The transcript tab of a recording's page: the timed paragraphs of the shown
// transcript (recognised or proofread) with their pauses, slides, speaker labels,
// translations and marks; playing from a paragraph or a sentence; following the
// playback until the user scrolls; the action bar of the paragraph under the
// pointer; and, as objects of their own, the head and toolbar, the find bar, the
// paragraph editor and the replace sheet.
//
// It reads the recording's files through the model after each change of the
// model's revision or jobs, at most once a turn of the event loop. The page's
// state (raw or proofread, marks only, the find query, the paragraph being
// edited, following) is the page's: the tab changes it there and follows its
// signals, which only make the rows again. Main thread only.
class TranscriptTab : public QObject {
    Q_OBJECT
    Q_PROPERTY(TranscriptFilter* rows READ rows CONSTANT)
    Q_PROPERTY(TranscriptToolbar* toolbar READ toolbar CONSTANT)
    Q_PROPERTY(TranscriptFindBar* findBar READ findBar CONSTANT)
    Q_PROPERTY(TranscriptEditing* editing READ editing CONSTANT)
    Q_PROPERTY(ReplaceSheet* replaceSheet READ replaceSheet CONSTANT)
    Q_PROPERTY(bool tabShown READ tabShown NOTIFY tabChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY dataChanged)
    Q_PROPERTY(QStringList terms READ terms NOTIFY dataChanged)
    Q_PROPERTY(bool jobRunning READ jobRunning NOTIFY dataChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY dataChanged)
    Q_PROPERTY(bool canMark READ canMark NOTIFY dataChanged)
    Q_PROPERTY(bool playable READ playable NOTIFY playerChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playerChanged)
    Q_PROPERTY(MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(bool following READ following NOTIFY followingChanged)
    Q_PROPERTY(bool backShown READ backShown NOTIFY followingChanged)
    Q_PROPERTY(int hoveredParagraph READ hoveredParagraph NOTIFY hoveredChanged)
    Q_PROPERTY(bool markNoteOpen READ markNoteOpen NOTIFY markNoteChanged)
    Q_PROPERTY(QString markNote READ markNote WRITE setMarkNote NOTIFY markNoteChanged)
    Q_PROPERTY(QString markNoteMessage READ markNoteMessage NOTIFY markNoteChanged)

public:
    // The recording's files as the tab last read them.
    struct Data {
        std::shared_ptr<const AppModel::TranscriptCache> transcript;
        std::optional<SessionMeta> meta;
        std::vector<Mark> marks;
        std::vector<Slide> slides;
        std::optional<SpeakerFile> speakers;
        std::optional<TranscriptTranslation> translation;
        std::optional<SummaryJob> job;
        TranscriptEdits edits;  // as stored
        QSet<double> editedStarts;
        bool recordingThis = false;
        bool canEditTranscript = false;
    };

    TranscriptTab(SessionPane& page, QObject* parent = nullptr);
    ~TranscriptTab() override;

    SessionPane& page() const { return page_; }
    AppModel& model() const { return page_.model(); }
    QString id() const { return page_.id(); }
    const Data& data() const { return data_; }

    TranscriptFilter* rows() { return &filter_; }
    TranscriptRows& sourceRows() { return rows_; }
    TranscriptToolbar* toolbar() const { return toolbar_; }
    TranscriptFindBar* findBar() const { return findBar_; }
    TranscriptEditing* editing() const { return editing_; }
    ReplaceSheet* replaceSheet() const { return replaceSheet_; }

    // The paragraphs the list shows: the recognised ones while the page shows the raw text, else the readable.
    const std::vector<TranscriptParagraph>& shown() const;
    // The shown paragraphs folded for finding, made once per text.
    const std::vector<FoldedText>& foldedShown() const;
    const std::optional<std::vector<TranscriptParagraph>>& cleaned() const;
    // Paragraph start → speaker, and the speakers' order, over the shown paragraphs.
    const std::map<double, QString>& speakerIDs() const;
    const QStringList& speakerOrder() const;

    bool tabShown() const { return page_.tab() == SessionPane::Tab::transcript; }
    bool empty() const { return shown().empty(); }
    QStringList terms() const { return model().vocabulary(); }
    bool jobRunning() const { return data_.job.has_value(); }
    bool canEdit() const { return !page_.showRaw() && data_.canEditTranscript; }
    bool canMark() const { return !data_.recordingThis; }
    bool playable() const { return page_.player()->available(); }
    bool playing() const { return page_.player()->playing(); }
    MediaPlayer* player() const { return page_.player(); }
    bool following() const { return page_.following(); }
    bool backShown() const { return tabShown() && playing() && !page_.following(); }
    int hoveredParagraph() const { return page_.hoveredParagraph().value_or(-1); }

    // --- The page state the tab changes, on the page ------------------------------------
    void setTab(const QString& tab);  // the transcript tab shown again follows the playback
    void setShowRaw(bool raw) { page_.setShowRaw(raw); }
    void setOnlyMarks(bool on, const std::optional<MarkKind>& filter) { page_.setOnlyMarks(on, filter); }
    void setShowTranslation(bool on) { page_.setShowTranslation(on); }
    void setFollowing(bool on) { page_.setFollowing(on); }
    // Asks the list to scroll once so that the row of the paragraph starting at `start` is centred.
    void setScrollTarget(const std::optional<double>& start) { page_.scrollTo(start); }

    // --- Reading ------------------------------------------------------------------------
    // The files read again, then the rows; also queued on its own after each change of the model.
    void render();
    // Only the rows, from the files as last read (after a change of the page's own state).
    void refreshRows();

    // --- Playing ------------------------------------------------------------------------
    // Following on, then the player plays from a second before `time`.
    Q_INVOKABLE void playParagraph(double time);
    // A mark's play: ten seconds before it (the player adds its second).
    Q_INVOKABLE void playMark(double time);
    // The user started scrolling the list: it stops following.
    Q_INVOKABLE void userScrolled();
    // "回到正在播放": following again, centred on the paragraph being played.
    Q_INVOKABLE void backToPlaying();
    // A list of the rows came on screen: the paragraph asked for while none was there (the
    // page opened at a moment, the source card's "open in the transcript", a search hit), once;
    // undefined when none was asked for. `listGone` when it goes.
    Q_INVOKABLE QVariant listShown();
    Q_INVOKABLE void listGone() { lists_ = std::max(lists_ - 1, 0); }
    // The listed row of the paragraph starting at `start`, -1 when it is not listed.
    Q_INVOKABLE int rowOf(double start) const { return filter_.paragraphRow(start); }
    // A listed row's identity [kind, start, sub], and the listed row of an identity (-1 when
    // it is not listed), so that the list can keep a row where it stands while rows change.
    Q_INVOKABLE QVariantList rowKey(int listedRow) const;
    Q_INVOKABLE int listedRowOf(const QVariantList& key) const;

    // --- The action bar of a paragraph (index into the shown paragraphs) ----------------
    Q_INVOKABLE void enterParagraph(int paragraph);
    Q_INVOKABLE void leaveParagraph(int paragraph);
    Q_INVOKABLE void enterBar(int paragraph);
    Q_INVOKABLE void leaveBar(int paragraph);
    Q_INVOKABLE void copyParagraph(int paragraph);
    Q_INVOKABLE void editParagraph(int paragraph);
    // The replace sheet, seeded with the selected text (1 to 30 characters; else empty).
    Q_INVOKABLE void fixParagraph(const QString& selected);
    Q_INVOKABLE void askParagraph(int paragraph);
    Q_INVOKABLE void markParagraph(int paragraph);
    // The image of a slide of the recording; empty for a name that is not a slide's.
    Q_INVOKABLE QUrl slideSource(const QString& file) const;
    // A slide of a paragraph's strip: the page's slide viewer opens at it.
    Q_INVOKABLE void openSlide(const QString& file);
    // "[MM:SS] text" as the copy puts it on the clipboard.
    QString copyText(int paragraph) const;
    static QString seedFromSelection(const QString& selected);

    // --- Marks --------------------------------------------------------------------------
    Q_INVOKABLE void editMarkNote(double time);
    Q_INVOKABLE void saveMarkNote();
    Q_INVOKABLE void closeMarkNote();
    Q_INVOKABLE void setMarkKind(double time, const QString& kind);
    Q_INVOKABLE void deleteMark(double time);
    bool markNoteOpen() const { return page_.editingMark().has_value(); }
    QString markNote() const { return page_.markNote(); }
    void setMarkNote(const QString& note);
    QString markNoteMessage() const;
    // The kinds a mark can become: [{kind, label, current}].
    Q_INVOKABLE QVariantList markKinds(const QString& current) const;

    // --- Speakers -----------------------------------------------------------------------
    // What a speaker label's menu offers: {others: [{id, name}], recognized, tip}.
    Q_INVOKABLE QVariantMap speakerMenu(const QString& speaker) const;
    Q_INVOKABLE void renameSpeaker(const QString& speaker);
    Q_INVOKABLE void mergeSpeaker(const QString& speaker, const QString& into);
    // This paragraph was spoken by `speaker`; "" for a new speaker.
    Q_INVOKABLE void fixSpeaker(double start, const QString& speaker);
    Q_INVOKABLE void notThem(const QString& speaker);
    Q_INVOKABLE QColor speakerColor(int index) const;


signals:
    void tabChanged();
    void dataChanged();
    void playerChanged();
    void followingChanged();
    void hoveredChanged();
    void markNoteChanged();
    // The list scrolls to a paragraph's row: once centred (with a second pass for rows built
    // late), or, following the playback, to 30 % from the top with a short animation.
    void scrollRequested(double start);
    // Around each change of the rows and the head: the list keeps its place through them.
    void rowsWillChange();
    void rowsDidChange();
    void followRequested(double start);
    void copied(const QString& text);
    // The page's ask box takes the focus with the question begun.
    void askRequested(const QString& question);
    // The slide viewer opens at a slide.
    void slideRequested(const QString& file);

private:
    void update();
    void readFiles();
    void readJobs();
    // The page's view of the transcript changed (raw or proofread, marks only, the translation shown).
    void viewChanged();
    // The playback reached another paragraph: followed while following on the transcript tab.
    void reached(double start);
    void hoverHandOver(int paragraph);
    void tabWasChanged();
    void takeScrollTarget();

    SessionPane& page_;
    TranscriptRows rows_;
    TranscriptFilter filter_;
    TranscriptToolbar* toolbar_;
    TranscriptFindBar* findBar_;
    TranscriptEditing* editing_;
    ReplaceSheet* replaceSheet_;

    Data data_;
    bool filesStale_ = true;
    NextTurn render_;
    int changing_ = 0;  // nested changes of the rows
    int lists_ = 0;  // lists of the rows on screen
    std::optional<double> heldScroll_;  // asked for while no list was there
    PlaybackFollower* follower_;

    // Derived from the data and showRaw, made when first asked.
    mutable std::optional<bool> derivedFor_;  // showRaw the derived values are for
    mutable std::map<double, QString> speakerIDs_;
    mutable QStringList speakerOrder_;
    mutable std::vector<FoldedText> folded_;
    mutable std::vector<QString> foldedTexts_;
};
