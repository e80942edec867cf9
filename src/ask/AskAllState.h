#pragma once

#include "ask/AskAllRecords.h"
#include "ask/AskAllRetrieval.h"
#include "ask/AskIndexRefresh.h"
#include "ask/AskScope.h"
#include "ask/SearchEmbedder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SearchIndex;

// One run that several callers wait for: a task can be awaited once, so each
// caller waits on the run's end signal instead.
class TaskJoin : public QObject {
    Q_OBJECT

public:
    bool isDone() const { return done_; }
    void finish()
    {
        done_ = true;
        emit finished();
    }
    // Returns once finish() was called (at once when it was).
    static QCoro::Task<> wait(std::shared_ptr<TaskJoin> join);

signals:
    void finished();

private:
    bool done_ = false;
};

// Everything the ask-all page shows and the ask-all jobs share: the history, the
// running question, the last error, the index progress, the page's scope, the
// running deep read, a question handed over by another view, and the index in
// memory. Main thread only; willChange() comes before every published change,
// changed() after it.
class AskAllState : public QObject {
    Q_OBJECT

public:
    struct Job {
        QString question;
        QString status;
        std::vector<AskAllHit> hits;
        std::vector<AskSource> sources;
        QString text;
        bool operator==(const Job&) const = default;
    };
    struct Progress {
        int done = 0;
        int total = 0;
        bool operator==(const Progress&) const = default;
    };
    struct DeepJob {
        QDateTime entry;  // askedAt of the entry being rewritten
        QString status;
        bool operator==(const DeepJob&) const = default;
    };
    // Whose the last error is: the question that failed (before it became an
    // entry), or the entry whose deep read failed.
    struct ErrorOwner {
        QString question;
        std::optional<QDateTime> entry;  // askedAt of the entry
        bool operator==(const ErrorOwner&) const = default;
    };
    using Cached = AskCached;

    // Loads the history from ask-all.json.
    explicit AskAllState(const QString& historyPath, QObject* parent = nullptr);

    const QString& historyPath() const { return historyPath_; }

    const std::vector<AskAllEntry>& entries() const { return entries_; }
    void setEntries(std::vector<AskAllEntry> entries)
    {
        emit willChange();
        entries_ = std::move(entries);
        ++entriesRevision_;
        emit changed();
    }
    // Grows with every setEntries: a view tells a change of the history from the
    // other changes (the running answer growing) without comparing it.
    quint64 entriesRevision() const { return entriesRevision_; }
    const std::optional<Job>& job() const { return job_; }
    void setJob(std::optional<Job> job) { publish(job_, std::move(job)); }
    const std::optional<QString>& error() const { return error_; }
    // None when the error names no question or entry (and always when there is no error).
    const std::optional<ErrorOwner>& errorOwner() const { return errorOwner_; }
    void setError(std::optional<QString> error, std::optional<ErrorOwner> owner = std::nullopt)
    {
        emit willChange();
        errorOwner_ = error ? std::move(owner) : std::nullopt;
        error_ = std::move(error);
        emit changed();
    }
    const std::optional<Progress>& indexing() const { return indexing_; }
    void setIndexing(std::optional<Progress> progress) { publish(indexing_, progress); }
    const AskScope& scope() const { return scope_; }
    void setScope(AskScope scope) { publish(scope_, std::move(scope)); }
    const std::optional<DeepJob>& deepJob() const { return deepJob_; }
    void setDeepJob(std::optional<DeepJob> job) { publish(deepJob_, std::move(job)); }
    const std::optional<QString>& pending() const { return pending_; }
    void setPending(std::optional<QString> question) { publish(pending_, std::move(question)); }

    // Changes of the running question's fields while it runs; nothing when none runs.
    void updateJob(const std::function<void(Job&)>& change);

    // Not published.
    AskCache cache;
    std::shared_ptr<TaskJoin> indexTask;  // the running index preparation
    std::optional<QDateTime> vectorFailedAt;
    AskAll::CountCache counts;  // keyword counts of the passages held in memory (the stored ones keep theirs)
    // The ask index of the library kept in the cache folder (AskStore), as last written
    // or opened; the index writes a new one behind the questions when entries changed.
    std::shared_ptr<const SearchIndex> askStore;
    bool storeOpened = false;  // opened (or found missing) once
    bool storeWriting = false;
    bool storeStale = false;  // changed while it was written: written again after

    // What the state reaches of the local search model; tests give their own.
    std::function<bool()> searchModelReady;  // downloaded and ready
    std::function<SearchEmbedder()> embedder;

signals:
    void willChange();
    void changed();

private:
    template <class T>
    void publish(T& field, T value)
    {
        emit willChange();
        field = std::move(value);
        emit changed();
    }

    QString historyPath_;
    std::vector<AskAllEntry> entries_;
    quint64 entriesRevision_ = 0;
    std::optional<Job> job_;
    std::optional<QString> error_;
    std::optional<ErrorOwner> errorOwner_;
    std::optional<Progress> indexing_;
    AskScope scope_;
    std::optional<DeepJob> deepJob_;
    std::optional<QString> pending_;
};
