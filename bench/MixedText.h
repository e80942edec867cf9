#pragma once

// The text of the benchmarks' libraries: made-up English words and CJK characters, the
// same from the same random generator in every run.

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace MixedText {

// 6,000 words of 3 to 9 letters a–z.
inline QStringList words(QRandomGenerator& random)
{
    QStringList out;
    for (int i = 0; i < 6000; ++i) {
        QString w;
        const int length = 3 + int(random.bounded(7));
        for (int j = 0; j < length; ++j)
            w += QChar(u'a' + char16_t(random.bounded(26)));
        out.append(w);
    }
    return out;
}

// Ten seconds of speech: 45 CJK characters and "。", or 25 of the words and ".".
inline QString paragraph(QRandomGenerator& random, const QStringList& words, bool chinese)
{
    QString text;
    if (chinese) {
        for (int i = 0; i < 45; ++i)
            text += QChar(char16_t(0x4E00 + random.bounded(2500)));
        return text + QStringLiteral("。");
    }
    for (int i = 0; i < 25; ++i)
        text += (i ? QStringLiteral(" ") : QString()) + words[qsizetype(random.bounded(quint32(words.size())))];
    return text + u'.';
}

}  // namespace MixedText
