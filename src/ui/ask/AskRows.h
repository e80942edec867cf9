#pragma once

#include "ask/AskAllRecords.h"
#include "library/SessionMeta.h"
#include "base/SyncedRows.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

// The list models of the ask page. Each is changed in place: a row that stays
// keeps its delegate (and with it a selection or the scroll position), a new row
// is inserted, a gone one removed, a changed one repainted.

// The recordings the rows name, looked up by id each time a row is drawn: a
// renamed recording shows its new title at once, a deleted one none.
class RecordingLookup {
public:
    struct Recording {
        QString title;
        QDateTime createdAt;
    };
    void setRecordings(const std::vector<SessionMeta>& sessions);  // the first of each id counts
    const Recording* find(const QString& id) const;
    // The title of the recording, else the fallback when one is given, else "已删除的录音".
    QString title(const QString& id, const std::optional<QString>& fallback = std::nullopt) const;

private:
    QHash<QString, Recording> byID_;
};

// Found quotes: the recording's title and date, the time of the passage and its text.
class HitRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { titleRole = Qt::UserRole + 1, dateRole, timeRole, textRole, recordingRole, startRole };

    explicit HitRows(const RecordingLookup& lookup, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(hits_.size()); }
    const std::vector<AskAllHit>& hits() const { return hits_; }
    // Row by row: the same quote at the same place stays as it is.
    void setHits(const std::vector<AskAllHit>& hits);
    // The recordings' titles or dates changed.
    void refreshRecordings();

    // "M月d日" / "Mar 5" in the interface language; "" for no date.
    static QString dayText(const QDateTime& date);

signals:
    void countChanged();

private:
    const RecordingLookup& lookup_;
    std::vector<AskAllHit> hits_;
};

// One history entry as the page shows it; everything but `entry` is derived.
struct AskEntryRow {
    AskAllEntry entry;
    QString meta;            // scope · date [· 已逐条细读]
    QVariantList sources;    // {id, title} of each cited recording
    QString hitsHeader;      // "找到的原话（N 段）"
    bool hitsOpen = false;   // the found quotes are listed
    bool deepOffered = false;
    bool deepEnabled = false;
    QString deepButton;      // "逐条细读 N 条录音"
    std::optional<QString> deepStatus;  // a deep read of this entry runs
    QString error;           // a failure that belongs to this entry
    bool operator==(const AskEntryRow&) const = default;
};

// The history, newest first, identified by each entry's askedAt.
class AskHistoryRows : public SyncedRows {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        keyRole = Qt::UserRole + 1,
        questionRole,
        metaRole,
        answerRole,
        hasAnswerRole,
        sourcesRole,
        hitsHeaderRole,
        hitsOpenRole,
        hitsRole,
        deepOfferedRole,
        deepEnabledRole,
        deepButtonRole,
        deepRunningRole,
        deepStatusRole,
        errorRole,
    };
    static constexpr int hitLimit = 40;

    explicit AskHistoryRows(const RecordingLookup& lookup, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const std::vector<AskEntryRow>& rows() const { return rows_; }
    const AskEntryRow* row(int index) const;
    int indexOf(const QDateTime& askedAt) const;
    // Moves the rows to `next`: gone keys removed, new ones inserted, moved ones moved,
    // changed ones repainted.
    void setRows(std::vector<AskEntryRow> next);
    void refreshRecordings();

    static QString key(const QDateTime& askedAt);

signals:
    void countChanged();

private:
    static std::vector<AskAllHit> shownHits(const AskAllEntry& entry);
    HitRows* hitsOf(const AskEntryRow& row) const;

    const RecordingLookup& lookup_;
    std::vector<AskEntryRow> rows_;
    mutable QHash<QString, HitRows*> hits_;  // made when a delegate first asks
};

// The scope chips before the suggestions: all, the last 7 and 30 days, each
// series, and the custom dates.
struct AskRange {
    enum class Kind { all, last7, last30, series, custom };
    Kind kind = Kind::all;
    QString series;
    bool operator==(const AskRange&) const = default;
};
size_t qHash(const AskRange& range, size_t seed = 0);

class ScopeChips : public SyncedRows {
    Q_OBJECT

public:
    enum Role { labelRole = Qt::UserRole + 1, selectedRole, customRole };
    struct Chip {
        AskRange range;
        QString label;
        bool selected = false;
        bool operator==(const Chip&) const = default;
    };

    using SyncedRows::SyncedRows;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(chips_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Chip>& chips() const { return chips_; }
    void setChips(std::vector<Chip> next);

private:
    std::vector<Chip> chips_;
};
