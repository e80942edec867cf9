#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class VocabularyPane;

// Where the main window shows the vocabulary page: the window makes a host
// for each visit to the vocabulary route, so the page's view state starts anew.
class VocabularyHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit VocabularyHost(QQuickItem* parent = nullptr);
    ~VocabularyHost() override;

    bool shown() const { return page_ != nullptr; }

signals:
    void shownChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void build();
    void tearDown();

    QPointer<QQuickItem> page_;
    VocabularyPane* pane_ = nullptr;
};
