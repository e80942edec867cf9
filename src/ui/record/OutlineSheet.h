#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The editor of a course outline, an agenda or the speaker's own outline. It
// only edits text: the caller's `onSave` gets it trimmed, and decides what an
// empty outline means.
class OutlineSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY textChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    explicit OutlineSheet(QObject* parent = nullptr) : QObject(parent) {}

    // Opens the sheet on the caller's outline.
    void present(const QString& initial, std::function<void(QString)> onSave);
    bool isOpen() const { return open_; }

    QString text() const { return text_; }
    void setText(const QString& text);
    // "<n> 字", and "，只用前 6000 字" past the characters the summaries take; the text is kept whole.
    QString countLine() const;

    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void textChanged();
    void openChanged();

private:
    void close();

    QString text_;
    bool open_ = false;
    std::function<void(QString)> onSave_;
};
