#pragma once

#include "ask/AskAllState.h"
#include "ui/ask/AskRows.h"
#include "ui/ask/SearchModelCard.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class LocalAIModel;

// The page that asks all recordings: the header with the recordings' count and
// the index, the search-model card, the question box with its scope chips and
// suggestions, the error, the running question and the history of answers.
// Everything shown comes from the model and its ask-all state; the page keeps
// only view state (the question text, the scope chip with its custom dates, the
// opened found quotes). Main thread only; nothing here waits.
class AskAllPane : public QObject {
    Q_OBJECT
    // Header.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool indexing READ indexing NOTIFY changed)
    Q_PROPERTY(QString indexingText READ indexingText NOTIFY changed)
    Q_PROPERTY(bool meaningSearchOn READ meaningSearchOn NOTIFY changed)
    Q_PROPERTY(bool clearShown READ clearShown NOTIFY changed)
    Q_PROPERTY(SearchModelCard* searchCard READ searchCard CONSTANT)
    // The question area.
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(bool canAsk READ canAsk NOTIFY questionChanged)
    Q_PROPERTY(ScopeChips* chips READ chips CONSTANT)
    Q_PROPERTY(QString scopeCountText READ scopeCountText NOTIFY changed)
    Q_PROPERTY(QDate customFrom READ customFrom WRITE setCustomFrom NOTIFY datesChanged)
    Q_PROPERTY(QDate customTo READ customTo WRITE setCustomTo NOTIFY datesChanged)
    Q_PROPERTY(bool pickingDates READ pickingDates WRITE setPickingDates NOTIFY datesChanged)
    Q_PROPERTY(QString noteText READ noteText NOTIFY changed)
    // The answers.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool failedShown READ failedShown NOTIFY changed)
    Q_PROPERTY(QString failedQuestion READ failedQuestion NOTIFY changed)
    Q_PROPERTY(QString failedError READ failedError NOTIFY changed)
    Q_PROPERTY(bool jobShown READ jobShown NOTIFY jobChanged)
    Q_PROPERTY(QString jobQuestion READ jobQuestion NOTIFY jobChanged)
    Q_PROPERTY(QString jobStatus READ jobStatus NOTIFY jobChanged)
    Q_PROPERTY(QString jobText READ jobText NOTIFY jobChanged)
    Q_PROPERTY(QString jobHitsHeader READ jobHitsHeader NOTIFY jobChanged)
    Q_PROPERTY(HitRows* jobHits READ jobHits CONSTANT)
    Q_PROPERTY(AskHistoryRows* history READ history CONSTANT)
    Q_PROPERTY(bool emptyHintShown READ emptyHintShown NOTIFY changed)

public:
    // The question the page asks before deleting or reading again: a message, a
    // longer text and the buttons (the first is the default); `answered` gets the
    // index of the button chosen, -1 when the question was closed without one.
    using Confirm = std::function<void(const QString& message, const QString& informative,
                                       const QStringList& buttons, std::function<void(int)> answered)>;

    AskAllPane(AppModel& model, LocalAIModel& searchModel, Confirm confirm, QObject* parent = nullptr);
    ~AskAllPane() override;

    static constexpr int runningHitLimit = 6;

    // --- Header --------------------------------------------------------------------------
    QString countText() const;  // "N 条录音"
    bool indexing() const;
    QString indexingText() const;  // "正在建立查找索引 done/total"
    bool meaningSearchOn() const;  // no index build runs and the search model is ready
    bool clearShown() const;       // some history and no running question
    SearchModelCard* searchCard() { return &card_; }

    // --- The question area -------------------------------------------------------------
    QString question() const { return question_; }
    void setQuestion(const QString& question);
    bool canAsk() const;
    // The box's Return and the button: trimmed, sent unless a question runs.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void suggest(int which);  // 0: "哪几次提到过", 1: the topic's change over time
    Q_INVOKABLE QString suggestionLabel(int which) const;

    ScopeChips* chips() { return &chips_; }
    const AskRange& range() const { return range_; }
    // Selects the chip and sets the state's scope.
    void setRange(const AskRange& range);
    Q_INVOKABLE void chooseChip(int index);  // the custom chip only opens the dates
    Q_INVOKABLE void applyCustomDates();     // the popover's "好"
    // The chip that stands for a scope, as on coming back to the page.
    static AskRange rangeFor(const AskScope& scope, const QDate& today);
    static AskScope scopeFor(const AskRange& range, const QDate& customFrom, const QDate& customTo,
                             const QDateTime& now);
    QString scopeCountText() const;  // how many recordings the chosen scope covers

    QDate customFrom() const { return customFrom_; }
    void setCustomFrom(const QDate& date);
    QDate customTo() const { return customTo_; }
    void setCustomTo(const QDate& date);  // never before customFrom
    bool pickingDates() const { return pickingDates_; }
    void setPickingDates(bool open);
    // A date typed into the popover ("yyyy-MM-dd"); false, nothing changed, when it is none.
    Q_INVOKABLE bool setCustomDate(bool from, const QString& text);
    Q_INVOKABLE void stepCustomDate(bool from, int days);
    Q_INVOKABLE QString dateText(const QDate& date) const;  // "yyyy-MM-dd"

    QString noteText() const;
    bool aiAvailable() const { return ai_.available; }

    // --- The answers ---------------------------------------------------------------------
    QString errorText() const;  // shown while no question runs
    // The question whose ask failed, with its error, while no question runs.
    bool failedShown() const;
    QString failedQuestion() const;
    QString failedError() const;
    Q_INVOKABLE void retryFailed();  // asks the failed question again, in the scope chosen now
    bool jobShown() const { return job_.has_value(); }
    QString jobQuestion() const { return job_ ? job_->question : QString(); }
    QString jobStatus() const { return job_ ? job_->status : QString(); }
    QString jobText() const { return job_ ? job_->text : QString(); }
    QString jobHitsHeader() const;
    HitRows* jobHits() { return &jobHits_; }
    AskHistoryRows* history() { return &history_; }
    bool emptyHintShown() const;

    Q_INVOKABLE void toggleHits(int row);
    Q_INVOKABLE void openHit(const QString& id, double start);
    Q_INVOKABLE void openSource(const QString& id);
    // Both ask first; the answer acts on the entries as they were asked about.
    Q_INVOKABLE void deleteEntry(int row);
    Q_INVOKABLE void clearHistory();
    // Asks first (the transcripts are read for the count off the main thread), then reads.
    Q_INVOKABLE void deepRead(int row);
    // A link clicked in the page: true when the page took it (citations open their
    // recording at the moment, time links do nothing); false leaves it to the kit,
    // which opens only http, https, mailto and the app's own links.
    Q_INVOKABLE bool openLink(const QString& link);

    // --- Life on screen ----------------------------------------------------------------
    // Each time the page comes on screen: the chip of the state's scope, the index, a handed-over question.
    Q_INVOKABLE void appear();
    // The page left the screen: a question handed over later waits for the next visit.
    Q_INVOKABLE void disappear() { onScreen_ = false; }
    void takePending();
    // The texts of the deep-read question for an entry.
    struct DeepReadQuestion {
        QString message;
        QString informative;
    };
    DeepReadQuestion deepReadQuestion(int recordings, int calls) const;

signals:
    void changed();
    void questionChanged();
    void datesChanged();
    void jobChanged();
    void focusQuestion();  // the box takes the focus (after a suggestion)

private:
    struct AI {
        bool known = false;
        bool available = false;
        bool local = false;  // the built-in local model
        bool operator==(const AI&) const = default;
    };
    // What the page's derived values read; a change of any redraws them.
    struct Snapshot {
        std::optional<QString> error;
        std::optional<AskAllState::ErrorOwner> errorOwner;
        std::optional<AskAllState::Progress> indexing;
        std::optional<AskAllState::DeepJob> deepJob;
        AskScope scope;
        bool jobRunning = false;
        bool hasEntries = false;
        bool searchReady = false;
        bool operator==(const Snapshot&) const = default;
    };

    // What a row shows of its entry alone, kept by askedAt while the entry and the recordings stay.
    struct RowText {
        AskAllEntry entry;
        quint64 recordings = 0;
        QString meta;
        QVariantList sources;
        QString hitsHeader;
        int deepCount = 0;
        QString deepButton;
    };

    void stateChanged();
    void sessionsChanged();
    void followJob();
    void refreshRows();
    void refreshChips();
    void refreshScopeCount();
    void refreshAI();
    QCoro::Task<> askAI(quint64 generation);
    QCoro::Task<> askDeepRead(AskAllEntry entry);
    void prepareIndex();
    Snapshot snapshot() const;
    std::optional<AskAllEntry> entryAt(int row) const;
    // The entry of the history that the error names; none when it names no present entry.
    bool errorOnEntry() const;
    AskEntryRow rowFor(const AskAllEntry& entry, QHash<qint64, RowText>& texts) const;
    RowText rowText(const AskAllEntry& entry) const;
    QString chipLabel(const AskRange& range) const;

    AppModel& model_;
    std::shared_ptr<AskAllState> state_;
    QPointer<LocalAIModel> searchModel_;
    Confirm confirm_;
    RecordingLookup lookup_;
    SearchModelCard card_;
    bool planning_ = false;  // a deep read's question is being counted
    ScopeChips chips_;
    HitRows jobHits_;
    AskHistoryRows history_;

    QString question_;
    AskRange range_;
    QDate customFrom_;
    QDate customTo_;
    bool pickingDates_ = false;
    QSet<qint64> openHits_;  // askedAt of the entries whose found quotes are open
    std::optional<QString> sent_;  // the question sent from the box, until a job takes it
    bool onScreen_ = false;

    std::optional<AskAllState::Job> job_;
    Snapshot shown_;
    AI ai_;
    quint64 aiGeneration_ = 0;
    int sessionCount_ = 0;
    int scopeCount_ = 0;
    std::optional<QString> pendingSeen_;
    // The history's revision the rows were made from, so the running answer's growth does not remake them.
    quint64 rowsRevision_ = 0;
    mutable QHash<qint64, RowText> rowTexts_;
    quint64 recordingsRevision_ = 0;  // grows when the recordings change
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
