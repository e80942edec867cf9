#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Where a link in the kit's text views goes: http, https and mailto to the
// desktop, orlatch: to the app (through `appLinkActivated`); time links
// ("kest-seek:") belong to the page that shows them; anything else is shown but
// never opened.
class Links : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Target { None, Desktop, App, Seek };
    Q_ENUM(Target)

    static Links* instance();
    static Links* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE static Links::Target targetOf(const QString& link);
    // The seconds of a "kest-seek:" link; -1 for any other.
    Q_INVOKABLE static int seekSeconds(const QString& link);
    // Hands the link on where it belongs; what it was handed to.
    Q_INVOKABLE Links::Target open(const QString& link);

signals:
    void appLinkActivated(const QUrl& url);

private:
    using QObject::QObject;
};
