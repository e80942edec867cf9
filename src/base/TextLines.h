#pragma once

#include <QString>
#include <QStringList>

// Unicode's line-break characters: LF, VT, FF, CR, NEL, LS and PS.
inline bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The lines between line breaks, CR LF counting as one; empty lines kept.
inline QStringList splitAtLineBreaks(const QString& text)
{
    QStringList out;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isLineBreak(c)) {
            line.append(c);
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out.append(line);
        line.clear();
    }
    out.append(line);
    return out;
}
