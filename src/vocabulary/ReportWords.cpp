#include "vocabulary/ReportWords.h"

#include <QFile>
#include <QSet>

namespace ReportWords {

bool isCommonWord(const QString& text)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        QFile file(QStringLiteral("/usr/share/dict/words"));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                set.insert(QString::fromUtf8(line).toLower());
        return set;
    }();
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return words.contains(text.toLower());
}

}  // namespace ReportWords
