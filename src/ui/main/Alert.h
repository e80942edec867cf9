#pragma once

#include <QString>
#include <QStringList>

class QQmlEngine;

// A modal question with two or more buttons, shown in a window of its own;
// returns the index of the button chosen, or -1 when the window was closed.
// The first button is the default.
namespace Alert {

int ask(QQmlEngine& engine, const QString& message, const QString& informative, const QStringList& buttons);

}  // namespace Alert
