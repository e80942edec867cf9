#pragma once

#include "base/ShownNames.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How views show a name a person or a model set (base/ShownNames.h):
//
//     Text { text: Names.alone(model.title); textFormat: Text.PlainText; elide: Text.ElideRight }
//     Text { text: qsTr("不是%1").arg(Names.inLine(name)); textFormat: Text.PlainText }
class Names : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A text that shows the name alone: its characters read in their typed order.
    Q_INVOKABLE static QString alone(const QString& name) { return ShownNames::alone(name); }
    // A name inside a line of ours: its direction ends where it ends.
    Q_INVOKABLE static QString inLine(const QString& name) { return ShownNames::inLine(name); }
};
