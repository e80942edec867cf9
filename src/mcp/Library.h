#pragma once

#include "aitools/AIReadFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <algorithm>

#include <memory>
#include <optional>
#include <vector>

// The tool server's view of the recordings: the AI-read files the app keeps in
// each recording's folder, and the readiness marker. It only reads. Decoded files
// are kept in memory and read again only when their modification time changes; a
// file that did not decode is not read again until its size, time or inode changes.
// Used from the request loop's thread only.
class SessionsWatch;

class Library {
public:
    using File = std::shared_ptr<const AIReadFile>;

    explicit Library(QString root);
    ~Library();

    // "Orlatch" in the user's data folder, where the app keeps its library.
    static QString defaultRoot();

    const QString& root() const { return root_; }
    QString sessions() const;  // root/Sessions

    // What one stat() tells of a file.
    struct Stamp {
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        qint64 size = 0;
        quint64 device = 0;
        quint64 inode = 0;

        bool sameTime(const Stamp& o) const { return seconds == o.seconds && nanoseconds == o.nanoseconds; }
        bool operator==(const Stamp&) const = default;
        QByteArray bytes() const;  // the five numbers, for a file that keeps them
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
    // The decoded file, or nothing when it cannot be read, does not decode or is of a newer
    // version; `opened` tells whether the file could be opened at all.
    static std::optional<AIReadFile> read(const QString& path, bool* opened = nullptr);
    // Newest createdAt first; equal times keep the order given.
    template <class T, class Time>
    static void sortNewestFirst(std::vector<T>& items, Time createdAt)
    {
        std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return createdAt(a) > createdAt(b); });
    }

    // Every readable file of version 1 or lower, newest createdAt first
    // (equal times keep the folder's listing order). Never fails.
    std::vector<File> files();
    // The first file, in that order, whose id equals `id` exactly.
    File file(const QString& id);
    // Nothing when the marker is missing, does not decode, or is of a newer version.
    std::optional<AIReadyMarker> readyMarker() const;

private:
    struct Cached {
        Stamp stamp;
        File file;
    };

    std::vector<Listed> list(SessionsWatch* watch) const;

    QString root_;
    std::unique_ptr<SessionsWatch> watch_;
    std::vector<Listed> listed_;
    quint64 listings_ = 0;
    QHash<QString, Cached> cache_;   // by recording folder name
    QHash<QString, Stamp> refused_;  // files that did not decode or are newer, as they were then
};
