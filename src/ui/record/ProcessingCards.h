#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>

class AppModel;
struct ImportItem;

// The imports in progress under the Start button: a header with the count of
// those not failed, and one card per queued import in queue order saying
// where it comes from, its stage in words, its progress or failure, and what
// happens next. The card's one button cancels a running import or dismisses
// a failed one.
class ProcessingCards : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)

public:
    explicit ProcessingCards(AppModel& model, QObject* parent = nullptr);

    bool shown() const;
    int activeCount() const;
    QString countText() const;  // "<n> 项", empty for 0
    QVariantList cards() const;
    // One card's texts: what the view shows for an import.
    struct Card {
        QString id;
        bool isLink = false;
        QString sourceLabel;
        QString name;
        QString status;
        QString statusStyle;  // "queued", "failed" or "active"
        QString bar;          // "track" (empty), "fill", "pulse" or "none"
        double fraction = 0;
        QString message;
        QString footer;
        QString button;       // "取消" or "关掉"
    };
    Card card(const ImportItem& item) const;
    bool summarizes() const;

    Q_INVOKABLE void press(const QString& id);  // the card's button

signals:
    void changed();

private:
    AppModel& model_;
};
