#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class AppModel;

// The sheet in which video-page links are pasted to import their sound. Each
// opening starts from an empty text, filled from the clipboard when that holds
// a link. Import hands the links found, in order and each once, to the import
// queue and closes; a text without a link stays as typed.
class LinkSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY textChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY textChanged)

public:
    explicit LinkSheet(AppModel& model, QObject* parent = nullptr);

    bool isOpen() const { return open_; }
    QString text() const { return text_; }
    void setText(const QString& text);
    QList<QUrl> links() const;
    QString countText() const;  // "<n> 个链接", empty without links
    bool canImport() const { return !links().isEmpty(); }

    void present();  // empties the text, then the clipboard pre-fill
    Q_INVOKABLE void importLinks();
    Q_INVOKABLE void cancel();

    // Where the pre-fill reads from; by default the clipboard's plain text.
    std::function<QString()> clipboard;

signals:
    void openChanged();
    void textChanged();

private:
    void close();

    AppModel& model_;
    QString text_;
    bool open_ = false;
};
