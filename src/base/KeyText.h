#pragma once

#include <QString>
#include <Qt>

// Keys as the Linux desktop writes them, the one form every view and notice
// shows: the modifiers held, in the order Ctrl, Alt, Shift, Super, then the
// key, joined by "+" ("Ctrl+Alt+Super+R").
namespace KeyText {

QString chord(Qt::KeyboardModifiers held, const QString& key);
// One modifier as chord() writes it: "Ctrl", "Alt", "Shift", "Super".
QString name(Qt::KeyboardModifier modifier);

}  // namespace KeyText
