#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The blocks of a Markdown text as rows, one role "block": a map of kind
// ("h1" … "rule"), text, level and done. Changed in place: a new text changes
// the rows whose block differs, adds or removes rows at the end, so the views of
// the blocks that stay as they were are kept (text streamed a little at a time
// redraws its last block only).
class MarkdownBlockRows : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { blockRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setBlocks(std::vector<QVariantMap> blocks);

private:
    std::vector<QVariantMap> blocks_;
};

// The blocks of a Markdown text for the Markdown view to lay out, parsed again
// on every change of the text.
class MarkdownBlocks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool hideTitle READ hideTitle WRITE setHideTitle NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)

public:
    using QObject::QObject;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool hideTitle() const { return hideTitle_; }
    void setHideTitle(bool hide);
    QAbstractItemModel* rows() { return &rows_; }

signals:
    void changed();

private:
    void reparse();

    QString text_;
    bool hideTitle_ = false;
    MarkdownBlockRows rows_;
};
