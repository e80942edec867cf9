#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// The licence notices as blocks of lines, so a long text lays out only where it is seen.
class NoticeBlocks : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TextRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    void append(const QStringList& blocks);
    // At most `lines` lines a block, broken at blank lines where it can be.
    static QStringList split(const QString& text, int lines = 60);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList blocks_;
};

// The sheet of the licence notices of what the app ships and links: the text the
// build collected, read off the main thread; empty when it cannot be read.
class NoticesSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* blocks READ blocksObject CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    NoticesSheet(QString file, QObject* parent);

    bool loaded() const { return loaded_; }
    const QString& text() const { return text_; }
    NoticeBlocks& blocks() { return blocks_; }

    Q_INVOKABLE void dismiss();

signals:
    void loadedChanged();
    void dismissed();

private:
    QObject* blocksObject() { return &blocks_; }
    QCoro::Task<> load(QString file);

    NoticeBlocks blocks_;
    QString text_;
    bool loaded_ = false;
};
