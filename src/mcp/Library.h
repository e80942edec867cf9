#pragma once

#include "aitools/AIReadFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The tool server's view of the recordings: the AI-read files the app keeps in
// each recording's folder, and the readiness marker. It only reads. Decoded files
// are kept in memory and read again only when their modification time changes; a
// file that did not decode is not read again until its size, time or inode changes.
// Used from the request loop's thread only.
class Library {
public:
    using File = std::shared_ptr<const AIReadFile>;

    explicit Library(QString root);

    // "Orlatch" in the user's data folder, where the app keeps its library.
    static QString defaultRoot();

    const QString& root() const { return root_; }
    QString sessions() const;  // root/Sessions

    // Every readable file of version 1 or lower, newest createdAt first
    // (equal times keep the folder's listing order). Never fails.
    std::vector<File> files();
    // The first file, in that order, whose id equals `id` exactly.
    File file(const QString& id);
    // Nothing when the marker is missing, does not decode, or is of a newer version.
    std::optional<AIReadyMarker> readyMarker() const;

private:
    // What one stat() tells of a file.
    struct Stamp {
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        qint64 size = 0;
        quint64 device = 0;
        quint64 inode = 0;

        bool sameTime(const Stamp& o) const { return seconds == o.seconds && nanoseconds == o.nanoseconds; }
        bool operator==(const Stamp&) const = default;
    };
    struct Cached {
        Stamp stamp;
        File file;
    };

    QString root_;
    QHash<QString, Cached> cache_;   // by recording folder name
    QHash<QString, Stamp> refused_;  // files that did not decode or are newer, as they were then
};
