#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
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

        static Stage queued() { return {}; }
        static Stage gettingTool() { return {Kind::gettingTool, 0, 0, 0, {}}; }
        static Stage downloading(double fraction) { return {Kind::downloading, fraction, 0, 0, {}}; }
        static Stage copying() { return {Kind::copying, 0, 0, 0, {}}; }
        static Stage transcribing(double done, double total) { return {Kind::transcribing, 0, done, total, {}}; }
        static Stage failed(const QString& message) { return {Kind::failed, 0, 0, 0, message}; }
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

    // The processing card's texts.
    QString sourceLabel() const;  // a link's host without "www.", or "文件"
    QString statusText() const;
    std::optional<double> progress() const;  // 0 to 1; none without a measure
    std::optional<QString> nextStepText(bool summarizes) const;

    bool operator==(const ImportItem&) const = default;
};

struct ImportQueue {
    std::vector<ImportItem> items;  // oldest first

    void append(const ImportItem& item) { items.push_back(item); }
    std::optional<ImportItem> item(const QUuid& id) const;
    std::optional<ImportItem> nextQueued() const;
    std::vector<ImportItem> active() const;  // not failed, in order
    // How many items before it are not failed; 0 for an id not in the queue.
    int ahead(const QUuid& id) const;
    // Each changes the first item with the id; an unknown id changes nothing.
    void setStage(const QUuid& id, const ImportItem::Stage& stage);
    void update(const QUuid& id, const std::function<void(ImportItem&)>& change);
    void remove(const QUuid& id);  // every item with the id

    bool operator==(const ImportQueue&) const = default;
};
