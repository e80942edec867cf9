#include "base/KeyText.h"

using namespace Qt::StringLiterals;

namespace KeyText {

QString chord(Qt::KeyboardModifiers held, const QString& key)
{
    QString text;
    if (held & Qt::ControlModifier)
        text += u"Ctrl+"_s;
    if (held & Qt::AltModifier)
        text += u"Alt+"_s;
    if (held & Qt::ShiftModifier)
        text += u"Shift+"_s;
    if (held & Qt::MetaModifier)
        text += u"Super+"_s;
    return text + key;
}

}  // namespace KeyText
