/*
 * Cuts pasted text at white space and commas, strips brackets and quotes from the ends of each
 * piece, and keeps what parses as an http or https address, each once and in order.
 */
#include "exchange/LinkImport.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace LinkImport {

QList<QUrl> links(const QString& text)
{
    static const QRegularExpression separators(u"[\\s,，、]+"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression bareHost(u"^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+(/\\S*)?$"_s);
    static const QString wrapping = u"<>\"'()[]（）「」"_s;
    QList<QUrl> out;
    QSet<QString> seen;
    for (QString piece : text.split(separators, Qt::SkipEmptyParts)) {
        while (!piece.isEmpty() && wrapping.contains(piece.front()))
            piece.remove(0, 1);
        while (!piece.isEmpty() && wrapping.contains(piece.back()))
            piece.chop(1);
        // The scheme goes in before parsing: without it QUrl reads a bare host and path as a
        // relative path with an empty host, and the host test below would drop the link.
        if (!piece.toLower().startsWith(u"http"_s) && piece.contains(u'.') && bareHost.match(piece).hasMatch())
            piece.prepend(u"https://"_s);
        const QUrl url(piece);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || !url.host().contains(u'.'))
            continue;
        const QString absolute = url.toString();
        if (seen.contains(absolute))
            continue;
        seen.insert(absolute);
        out.append(url);
    }
    return out;
}

}  // namespace LinkImport
