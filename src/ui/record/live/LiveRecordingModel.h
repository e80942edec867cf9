#pragma once

#include "library/Mark.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class AppModel;
class CaptionWindow;
class LiveAskModel;
class LiveTranscriptModel;
class RecordingController;

// What the live recording view shows while the recorder is busy, and what its
// controls do: state, clock, level, the safety line, notices, the five main
// controls, the note field and the live transcript. It holds only the note
// field's state and whether the ask popover is up; everything else is read from
// the recorder, the app model and the caption window as they publish.
class LiveRecordingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phase NOTIFY changed)  // "preparing", "idle", "recording", "finishing"
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool pickingScreen READ pickingScreen NOTIFY changed)
    Q_PROPERTY(QString clock READ clock NOTIFY clockChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool showsScreenLabel READ showsScreenLabel NOTIFY changed)
    Q_PROPERTY(QString safetyLine READ safetyLine NOTIFY changed)
    Q_PROPERTY(bool showsPreview READ showsPreview NOTIFY changed)
    Q_PROPERTY(double previewWidth READ previewWidth NOTIFY previewChanged)
    Q_PROPERTY(QImage screenPreview READ screenPreview NOTIFY previewChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(QString screenSource READ screenSource NOTIFY changed)
    Q_PROPERTY(QString screenScope READ screenScope NOTIFY changed)
    Q_PROPERTY(bool screenStopped READ screenStopped NOTIFY changed)

    Q_PROPERTY(bool canMark READ canMark NOTIFY changed)
    Q_PROPERTY(bool canAsk READ canAsk NOTIFY changed)
    Q_PROPERTY(bool canCaption READ canCaption NOTIFY changed)
    Q_PROPERTY(bool canPause READ canPause NOTIFY changed)
    Q_PROPERTY(bool canStop READ canStop NOTIFY changed)
    Q_PROPERTY(QString markTip READ markTip NOTIFY changed)
    Q_PROPERTY(QString captionsTitle READ captionsTitle NOTIFY changed)
    Q_PROPERTY(QString captionsTip READ captionsTip NOTIFY changed)
    Q_PROPERTY(QString pauseTitle READ pauseTitle NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    Q_PROPERTY(QString pauseTip READ pauseTip NOTIFY changed)

    Q_PROPERTY(QVariantList notices READ notices NOTIFY changed)  // [{message, settingsURL}]
    Q_PROPERTY(QString meetingEndText READ meetingEndText NOTIFY changed)
    Q_PROPERTY(QString hiddenNotice READ hiddenNotice NOTIFY changed)

    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool noteFocused READ noteFocused WRITE setNoteFocused NOTIFY noteChanged)
    Q_PROPERTY(int noteKind READ noteKindIndex WRITE setNoteKind NOTIFY noteChanged)
    Q_PROPERTY(QString noteKindSymbol READ noteKindSymbol NOTIFY noteChanged)
    Q_PROPERTY(QString noteKindLabel READ noteKindLabel NOTIFY noteChanged)
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)  // [{label, symbol}] in MarkKinds::allCases order
    Q_PROPERTY(QString notePlaceholder READ notePlaceholder NOTIFY changed)
    Q_PROPERTY(bool returnStops READ returnStops NOTIFY noteChanged)

    Q_PROPERTY(bool askOpen READ askOpen NOTIFY askChanged)
    Q_PROPERTY(QObject* ask READ askObject NOTIFY askChanged)
    Q_PROPERTY(QObject* transcript READ transcriptObject CONSTANT)

public:
    // The caption window may be absent (tests without one): its button is then disabled.
    LiveRecordingModel(AppModel& model, RecordingController& recorder, CaptionWindow* captions,
                       QObject* parent = nullptr);
    ~LiveRecordingModel() override;

    QString phase() const;
    bool recording() const;
    bool paused() const;
    QString statusText() const;
    bool pickingScreen() const;
    QString clock() const;
    double level() const { return drawnLevel(recorderLevel()); }
    // A level that is not a number, or below 0, draws as silence.
    static double drawnLevel(double level);
    bool showsScreenLabel() const;
    QString safetyLine() const;
    bool showsPreview() const;
    double previewWidth() const;
    static double previewWidth(const QSize& image);
    QImage screenPreview() const;
    bool hasPreview() const { return !screenPreview().isNull(); }
    QString screenSource() const;
    QString screenScope() const;
    bool screenStopped() const;

    bool canMark() const;
    bool canAsk() const;
    bool canCaption() const;
    bool canPause() const;
    bool canStop() const;
    QString markTip() const;
    QString captionsTitle() const;
    QString captionsTip() const;
    QString pauseTitle() const;
    QString pauseSymbol() const;
    QString pauseTip() const;

    QVariantList notices() const;
    QString meetingEndText() const;
    QString hiddenNotice() const;

    const QString& note() const { return note_; }
    void setNote(const QString& note);
    bool noteFocused() const { return noteFocused_; }
    void setNoteFocused(bool focused);
    MarkKind noteKind() const { return noteKind_; }
    int noteKindIndex() const { return int(noteKind_); }
    void setNoteKind(int index);
    QString noteKindSymbol() const;
    QString noteKindLabel() const;  // empty for key: the face then shows the star alone
    QVariantList kinds() const;
    QString notePlaceholder() const;
    bool returnStops() const { return !noteFocused_ && !askOpen_; }

    bool askOpen() const { return askOpen_; }
    LiveAskModel* ask() const { return ask_; }
    QObject* askObject() const;
    LiveTranscriptModel& transcript() { return *transcript_; }
    QObject* transcriptObject() const;

    // The controls. Each does nothing when its control is disabled.
    Q_INVOKABLE void mark();
    Q_INVOKABLE void submitNote();
    Q_INVOKABLE void openAsk();
    Q_INVOKABLE void closeAsk();
    Q_INVOKABLE void toggleCaptions();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void keepRecording();
    Q_INVOKABLE void cancelScreenPick();
    Q_INVOKABLE void openSettings(const QString& url);

signals:
    void changed();
    void clockChanged();
    void levelChanged();
    void previewChanged();
    void noteChanged();
    void askChanged();
    // The mark button asks the view to put the keyboard into the note field.
    void focusNote();

private:
    void followSegments();
    double recorderLevel() const;

    AppModel& model_;
    RecordingController& recorder_;
    QPointer<CaptionWindow> captions_;
    LiveTranscriptModel* transcript_;
    LiveAskModel* ask_ = nullptr;
    QString note_;
    bool noteFocused_ = false;
    MarkKind noteKind_ = MarkKind::key;
    bool askOpen_ = false;
};
