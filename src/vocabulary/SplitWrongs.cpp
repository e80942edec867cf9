#include "vocabulary/SplitWrongs.h"

QStringList splitWrongs(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'、': case u',': case u'，': case u';': case u'；': case u'\n': case u'\r':
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
            break;
        default:
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}
