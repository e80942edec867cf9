#pragma once

#include "aitools/AIReadFile.h"

#include <QDateTime>
#include <QString>

#include <algorithm>

#include <memory>
#include <optional>
#include <vector>

// The tool server's view of the recordings folder: the AI-read files the app keeps in
// each recording's folder, each with what one stat() tells of it, and the readiness
// marker. It only reads; what the files hold is kept by the index (LibraryIndex).
// Used from the request loop's thread only.
class SessionsWatch;

class Library {
public:
    // The largest AI-read file that is read: an hour of speech takes about 70 kB, so
    // this holds a hundred hours and more, and reading one on a first start peaks near
    // 70 MB (bench/README.md). A larger file is left out unread, and the replies say so.
    static constexpr qint64 largestFile = 8'000'000;

    explicit Library(QString root);
    ~Library();

    // "Orlatch" in the user's data folder, where the app keeps its library.
    static QString defaultRoot();

    const QString& root() const { return root_; }
    QString sessions() const;  // root/Sessions

    // What one stat() tells of a file. The one rule of freshness: a file whose stamp is
    // unchanged is not read again. The change time moves with every write and every
    // change of the modification time, so only an edit made with the clock set back
    // (or on a file system that keeps no change time) goes unseen.
    struct Stamp {
        qint64 seconds = 0;  // modification time
        qint64 nanoseconds = 0;
        qint64 size = 0;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 changeSeconds = 0;  // status change time
        qint64 changeNanoseconds = 0;

        bool operator==(const Stamp&) const = default;
        QByteArray bytes() const;  // the numbers, for a file that keeps them
        static std::optional<Stamp> fromBytes(const QByteArray& bytes);
    };
    // An entry of the Sessions folder that has an AI-read file, not yet read.
    struct Listed {
        QString name;  // the recording folder's name
        QString path;  // its AI-read file
        Stamp stamp;
    };
    // The entries in the folder's own order. Never fails.
    std::vector<Listed> list() const;
    // The same, kept from the last call while a watch on the folders saw nothing happen
    // that could change it; `listings()` counts the listings made.
    const std::vector<Listed>& watchedList();
    quint64 listings() const { return listings_; }
    // The decoded file, or nothing when it cannot be read, is larger than `largestFile`,
    // does not decode or is of a newer version; `opened` tells whether the file could be
    // opened at all.
    static std::optional<AIReadFile> read(const QString& path, bool* opened = nullptr);
    // Newest createdAt first; equal times keep the order given.
    template <class T, class Time>
    static void sortNewestFirst(std::vector<T>& items, Time createdAt)
    {
        std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return createdAt(a) > createdAt(b); });
    }

    // Nothing when the marker is missing, does not decode, or is of a newer version.
    std::optional<AIReadyMarker> readyMarker() const;

private:
    std::vector<Listed> list(SessionsWatch* watch) const;

    QString root_;
    std::unique_ptr<SessionsWatch> watch_;
    std::vector<Listed> listed_;
    quint64 listings_ = 0;
};
