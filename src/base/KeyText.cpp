#include "base/KeyText.h"

using namespace Qt::StringLiterals;

namespace KeyText {

QString name(Qt::KeyboardModifier modifier)
{
    switch (modifier) {
    case Qt::ControlModifier:
        return u"Ctrl"_s;
    case Qt::AltModifier:
        return u"Alt"_s;
    case Qt::ShiftModifier:
        return u"Shift"_s;
    case Qt::MetaModifier:
        return u"Super"_s;
    default:
        return {};
    }
}

QString chord(Qt::KeyboardModifiers held, const QString& key)
{
    QString text;
    for (const Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier, Qt::MetaModifier})
        if (held & m)
            text += name(m) + u'+';
    return text + key;
}

}  // namespace KeyText
