#pragma once

#include "ui/kit/MarkdownParser.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The blocks of a Markdown text for the Markdown view to lay out, one row a
// block with its kind ("h1" … "rule"), text, level and done. A new text is
// parsed and set in place: rows that did not change stay as they are, a changed
// row says so, rows come and go at the end; so a streamed answer growing token
// by token redraws only its last block.
class MarkdownBlocks : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool hideTitle READ hideTitle WRITE setHideTitle NOTIFY changed)

public:
    enum Role { KindRole = Qt::UserRole + 1, TextRole, LevelRole, DoneRole };

    using QAbstractListModel::QAbstractListModel;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool hideTitle() const { return hideTitle_; }
    void setHideTitle(bool hide);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void changed();

private:
    void reparse();

    QString text_;
    bool hideTitle_ = false;
    std::vector<MarkdownParser::Block> blocks_;
};
