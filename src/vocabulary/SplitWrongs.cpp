/*
 * Gathers characters into a part and closes it at each separator and at the end; empty parts are
 * skipped, so "a\r\nb" gives two parts, not three.
 */
#include "vocabulary/SplitWrongs.h"

QStringList splitWrongs(const QString& text)
{
    QStringList parts;
    QString part;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'、': case u',': case u'，': case u';': case u'；': case u'\n': case u'\r':
            if (!part.isEmpty())
                parts.append(part);
            part.clear();
            break;
        default:
            part.append(c);
        }
    }
    if (!part.isEmpty())
        parts.append(part);
    return parts;
}
