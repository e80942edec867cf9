#pragma once

#include <QString>

// QString::trimmed() also takes line breaks; several file and setting rules trim only these two.
inline QString trimSpacesAndTabs(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && (s[begin] == u' ' || s[begin] == u'\t'))
        ++begin;
    while (end > begin && (s[end - 1] == u' ' || s[end - 1] == u'\t'))
        --end;
    return s.mid(begin, end - begin);
}

// A sentence set inside another ("…没有成功：%1。…"): without its own final stop, so
// that the outer one's stop is the only one.
inline QString asClause(const QString& sentence)
{
    static const QString stops = QStringLiteral(u"。．.！!");
    qsizetype end = sentence.size();
    while (end > 0 && (sentence[end - 1].isSpace() || stops.contains(sentence[end - 1])))
        --end;
    return sentence.left(end);
}
