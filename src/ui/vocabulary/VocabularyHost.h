#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class VocabularyPane;

// Where the main window shows the vocabulary page: while the shared model's
// route is the vocabulary, a page built afresh (its view state starts anew);
// nothing otherwise. It follows the route once asked to show the page.
class VocabularyHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit VocabularyHost(QQuickItem* parent = nullptr);
    ~VocabularyHost() override;

    bool shown() const { return page_ != nullptr; }
    // Routes the shared model to the vocabulary.
    Q_INVOKABLE void show();

signals:
    void shownChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void follow();
    void build();
    void tearDown();

    bool following_ = false;
    QPointer<QQuickItem> page_;
    VocabularyPane* pane_ = nullptr;
};
