#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

// Writes one block's inline Markdown into a read-only TextEdit's document as
// plain text with character formats (strong, emphasis, code, strike-through,
// links). Nothing in the text is read as HTML. The TextEdit keeps
// `textFormat: TextEdit.PlainText` and never has its `text` set.
class InlineText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY changed)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY changed)
    // The links as written, in order: {start, end (document positions), target, text}; the
    // view puts a control over each, which Tab reaches and a screen reader reads as a link.
    Q_PROPERTY(QVariantList links READ links NOTIFY changed)

public:
    using QObject::QObject;

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);
    QString text() const { return text_; }
    void setText(const QString& text);
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor& color);
    double lineSpacing() const { return lineSpacing_; }
    QVariantList links() const { return links_; }
    void setLineSpacing(double spacing);

    // Fills `document` with the runs of `text`.
    static void write(QTextDocument& document, const QString& text, const QColor& linkColor, double lineSpacing);

signals:
    void changed();

private:
    void update();

    QPointer<QQuickTextDocument> document_;
    QString text_;
    QColor linkColor_;
    double lineSpacing_ = 0;
    QVariantList links_;
};
