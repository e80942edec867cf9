#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The blocks of a Markdown text for the Markdown view to lay out: each a map
// of kind ("h1" … "rule"), text, level and done. Parsed again on every change.
class MarkdownBlocks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool hideTitle READ hideTitle WRITE setHideTitle NOTIFY changed)
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY changed)

public:
    using QObject::QObject;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool hideTitle() const { return hideTitle_; }
    void setHideTitle(bool hide);
    QVariantList blocks() const;

signals:
    void changed();

private:
    QString text_;
    bool hideTitle_ = false;
};
