#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

// One queued import of a media file or a video link. The queue lives only in
// memory, in the model's published `imports`.
struct ImportItem {
    struct Origin {
        enum class Kind { file, link };
        Kind kind = Kind::file;
        QUrl url;
        bool operator==(const Origin&) const = default;
    };

    struct Stage {
        enum class Kind { downloading, transcribing, failed, queued, gettingTool, copying };
        Kind kind = Kind::queued;
        double fraction = 0;  // downloading
        double done = 0;      // transcribing: seconds done
        double total = 0;     // transcribing: the recording's duration
        QString message;      // failed
        bool operator==(const Stage&) const = default;
    };

    QUuid id;
    Origin origin;
    QString name;
    Stage stage;
    std::optional<QString> sessionID;
    QString locale;
    QString outline;

    // Queued, with no recording yet. Without a name a file takes its file name, a link linkName().
    ImportItem(QUuid id, Origin origin, std::optional<QString> name = std::nullopt);

    bool isLink() const { return origin.kind == Origin::Kind::link; }
    bool isQueued() const { return stage.kind == Stage::Kind::queued; }
    bool isFailed() const { return stage.kind == Stage::Kind::failed; }

    // The link's last path component, else its host, else the whole link; then "?" and any query.
    static QString linkName(const QUrl& link);

    bool operator==(const ImportItem&) const = default;
};

struct ImportQueue {
    std::vector<ImportItem> items;  // oldest first

    void append(const ImportItem& item) { items.push_back(item); }
    std::optional<ImportItem> item(const QUuid& id) const;
    std::optional<ImportItem> nextQueued() const;
    void remove(const QUuid& id);

    bool operator==(const ImportQueue&) const = default;
};
