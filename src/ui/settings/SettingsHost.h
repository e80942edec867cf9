#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class SettingsPane;

// Where the main window shows the settings: the window makes a host for each
// visit to the settings route, over the app's shared owners of the settings.
class SettingsHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* pane READ paneObject NOTIFY shownChanged)

public:
    explicit SettingsHost(QQuickItem* parent = nullptr);
    ~SettingsHost() override;

    QObject* paneObject() const;

signals:
    void shownChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QPointer<QQuickItem> page_;
    SettingsPane* pane_ = nullptr;
};
