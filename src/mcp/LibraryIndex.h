#pragma once

#include "mcp/Library.h"
#include "search/SearchIndex.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The tool server's index of the library, which every tool reads, kept between calls
// and between runs: one file in the user's cache folder (never in the library), named
// after the library's folder, that holds every readable recording's facts (id, title,
// dates, length, kind, series, speakers), its passages, notes and token counts, and
// what else its transcript and notes need (paragraph times and speakers, marks,
// slides). A call finds the recordings whose AI-read file's stamp changed (the
// library's listing tells; one rule for all tools) and reads and counts only those.
// What changed is held in memory, or, when a call reads more than a budget allows (a
// library seen for the first time), put into files of parts that are used as they
// are; a new index file is written from all of them in the background, so a call
// never waits for the whole index to be written. A stored part that fails its check
// is not used: its recordings are read again from the library. Used from the request
// loop's thread only.
class LibraryIndex {
public:
    // A recording's facts, and where its documents are (its passages, then its notes).
    struct Recording {
        QString id;
        QString title;
        QString kind;
        QDateTime createdAt;
        double duration = 0;
        std::optional<QString> series;
        QStringList speakers;
        bool notesPresent = false;  // notes, even empty ones
        bool hasNotes = false;      // notes that are not empty: its last document
        const SearchIndex* index = nullptr;       // the file that holds its record
        size_t record = 0;
        std::shared_ptr<const IndexRecord> held;  // or its documents in memory
    };

    // `folder` holds the index files; by default "orlatch-mcp" in the user's cache folder.
    explicit LibraryIndex(QString libraryRoot, QString folder = defaultFolder());
    ~LibraryIndex();  // waits for a write still running
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    static QString defaultFolder();
    QString path() const { return path_; }

    // The readable recordings of the listing, newest first (equal times in listing order);
    // valid until the next call. A listing that carries the number of the last call's
    // (`Library::listings()`) is the same listing: nothing is looked up again. Files
    // larger than `Library::largestFile` are left out unread.
    const std::vector<Recording>& recordings(const std::vector<Library::Listed>& listing, quint64 listingNumber = 0);
    // Whether a recording's passages and data may be used. One whose stored part failed
    // its check is marked: the next `recordings` reads its file again.
    bool intact(const Recording& recording);
    // A stored index whose postings failed their check: all of its recordings are read again.
    void drop(const SearchIndex* index);
    // The file as the tools read it (everything but its language and source), or nothing
    // when its stored part failed its check (see `intact`).
    std::optional<AIReadFile> file(const Recording& recording);
    // The index file, once written and taken (for tests).
    const SearchIndex* stored() const;
    // How many files of parts are in use, and how many AI-read files the calls have read.
    size_t partFiles() const;
    int filesRead() const { return filesRead_; }

    // Waits for a write still running and takes its file: for tests and benchmarks.
    void settle();
    // What is held in memory before it goes to a file of parts: 24 MB unless a test sets less.
    void setHeldBudget(qint64 bytes);

    // A recording's record: its facts, its documents (the title, a space and each
    // passage's text, then the notes) and the rest that its file can be made again from.
    static IndexRecord documents(const AIReadFile& file, const QByteArray& stamp);

private:
    struct Meta {
        QString id;
        QString title;
        QString kind;
        QDateTime createdAt;
        double duration = 0;
        std::optional<QString> series;
        QStringList speakers;
        bool notesPresent = false;
        bool hasNotes = false;
        bool refused = false;  // the file did not decode or is of a newer version
        QByteArray encoded() const;
        static Meta decoded(const QByteArray& bytes);
        static Meta of(const AIReadFile& file);
        Recording recording() const;
    };
    struct Held {
        Library::Stamp stamp;
        Meta meta;
        std::shared_ptr<const IndexRecord> record;
        quint64 seen = 0;  // the last call that listed it as it is
    };
    // A mapped file: the index file (first, when there is one) or a file of parts.
    struct Stored {
        std::shared_ptr<SearchIndex> index;
        bool main = false;
        std::vector<Meta> meta;
        std::vector<std::optional<Library::Stamp>> stamps;
        std::vector<char> damaged;  // records whose check failed: read again
    };
    // Where a listed recording's documents are: a stored record, or held.
    struct Source {
        int stored = -1;
        size_t record = 0;
        std::shared_ptr<Held> held;  // kept alive: compared by address
        bool operator==(const Source&) const = default;
    };

    void open();  // on first use: making the cache touches nothing on disk
    void add(std::shared_ptr<SearchIndex> index, bool main);
    void reindex();  // the names, after `stored_` changed
    std::optional<Source> current(const Library::Listed& entry) const;
    Stored* storedOf(const SearchIndex* index);
    // Puts everything held into a file of parts; false when it could not be written.
    bool writePart();
    // A new index file of the stored records that `keep` marks, with every one held.
    void startWriting(const std::vector<std::vector<char>>& keep);
    void finishWriting();

    QString folder_;
    QString path_;
    bool opened_ = false;
    std::vector<Stored> stored_;
    std::vector<std::shared_ptr<SearchIndex>> dropped_;
    QHash<QString, std::pair<int, size_t>> storedByName_;  // the newest of each name
    QHash<QString, std::shared_ptr<Held>> held_;
    qint64 heldBytes_ = 0;
    qint64 heldBudget_ = 24 << 20;
    quint64 calls_ = 0;
    int filesRead_ = 0;
    // The last answer, and where each of its listed recordings was: unchanged, it is kept.
    std::vector<Recording> result_;
    std::vector<Source> resultFrom_;
    bool resultValid_ = false;
    quint64 resultListing_ = 0;

    std::thread writer_;
    std::atomic<bool> written_{false};
    bool writeOk_ = false;
    std::vector<std::shared_ptr<SearchIndex>> writingFrom_;                  // the files the writer reads
    std::vector<std::pair<QString, std::shared_ptr<Held>>> writingHeld_;  // what it writes from memory
};
