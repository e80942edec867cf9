#include "base/FileNames.h"

#include "base/AtomicFile.h"

#include <QTextBoundaryFinder>

namespace FileNames {

namespace {

bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

QString fittedHead(const QString& given, qsizetype tailBytes)
{
    QString head = given;
    head.removeIf(isBidiControl);
    const qsizetype room = maxBytes - AtomicFile::temporaryNameBytes - tailBytes;
    if (head.toUtf8().size() <= room)
        return head;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype from = 0, to = finder.toNextBoundary(); to != -1; from = to, to = finder.toNextBoundary()) {
        bytes += QStringView(head).mid(from, to - from).toUtf8().size();
        if (bytes > room)
            break;
        cut = to;
    }
    QString out = head.left(cut);
    while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'\t'))
        out.chop(1);
    return out;
}

QString fitted(const QString& head, const QString& tail) { return fittedHead(head, tail.toUtf8().size()) + tail; }

}  // namespace FileNames
