#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The sheet for many terms at once: one a line, or several on a line between
// commas or "、". It counts the terms as the user types and hands them on.
class PasteWords : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)

public:
    using Done = std::function<void(const QStringList& terms)>;
    PasteWords(Done done, QString text = {}, QObject* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QStringList terms() const;  // Vocabulary::parse of the text as it is now
    QString countText() const;  // "n 个词"
    bool canAdd() const { return !terms().isEmpty(); }

    // Hands the terms to `done` and asks the page to close the sheet; false while there are none.
    Q_INVOKABLE bool add();
    Q_INVOKABLE void cancel() { emit closed(); }

signals:
    void changed();
    void closed();

private:
    Done done_;
    QString text_;
};
