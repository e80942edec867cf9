/*
 * Corrects counts announced in titles, such as "3种方法" above a list of five, to the number actually
 * listed. fix works on a copy of the report and settles the titles of steps and methods blocks
 * first, then the title and label of a chapter with a single longer methods list. fixCount finds
 * numbers through patterns, reads them with parseCount and replaces those that differ.
 */
#include "report/ReportCounts.h"

#include "report/ReportLabels.h"
#include "vocabulary/ReportWords.h"

#include <QRegularExpression>

#include <vector>

using namespace Qt::StringLiterals;

namespace ReportCounts {

namespace {

const std::vector<QRegularExpression>& patterns()
{
    // fixCount relies on the groups: 1 is the number, 2 the space, 3 the measure word or noun, so
    // a new pattern must keep this layout. The general 个 counts only when a fitting noun follows
    // closely; that lookahead is not part of the match.
    static const std::vector<QRegularExpression> list{
        QRegularExpression(
            // A whole number only: no digit or numeral before it, and not the numeral of
            // a word such as 第一, 每一 or 统一.
            u"(?<![0-9.一二两三四五六七八九十百千万第每统唯单同专逐之整])(\\d{1,2}|[一二两三四五六七八九十]{1,3})(?![0-9])(\\s*)(种|招|条|大|类|法|步|点|个(?=\\s*[^\\s，。：:、]{0,4}?"
            u"(?:方法|策略|渠道|技巧|步骤|维度|角度|思路|原则|要点|做法|阶段|问题|工具|打法|方向|误区|坑|建议|技巧)))"_s,
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(
            u"(?<![0-9.])(\\d{1,2})(\\s+)(ways|methods|tactics|strategies|steps|tips|channels|rules|lessons|ideas|mistakes)\\b"_s,
            QRegularExpression::CaseInsensitiveOption),
    };
    return list;
}

// Gives 1 to 9, or -1 for other characters. 十 is among those, because parseCount handles it as a
// multiplier.
int numeral(QChar c)
{
    static const QString digits = u"一二三四五六七八九"_s;
    if (c == u'两')
        return 2;
    const qsizetype i = digits.indexOf(c);
    return i < 0 ? -1 : int(i) + 1;
}

}  // namespace

std::optional<qint64> parseCount(const QString& text)
{
    static const QRegularExpression decimal(u"\\A[+-]?[0-9]+\\z"_s);
    if (decimal.match(text).hasMatch())
        return text.toLongLong();
    const qsizetype n = text.size();
    const QChar ten = u'十';
    if (n == 1)
        return text[0] == ten ? std::optional<qint64>(10) : (numeral(text[0]) > 0 ? std::optional<qint64>(numeral(text[0])) : std::nullopt);
    // The three forms with 十: 十二 is 12, 二十 is 20 and 二十三 is 23. Other combinations, such as 一二,
    // give nothing, and fixCount leaves them as they are.
    if (n == 2 && text[0] == ten && numeral(text[1]) > 0)
        return 10 + numeral(text[1]);
    if (n == 2 && numeral(text[0]) > 0 && text[1] == ten)
        return 10 * numeral(text[0]);
    if (n == 3 && numeral(text[0]) > 0 && text[1] == ten && numeral(text[2]) > 0)
        return 10 * numeral(text[0]) + numeral(text[2]);
    return std::nullopt;
}

QString fixCount(const QString& title, qint64 count, const ReportBlock* block)
{
    QString out = title;
    if (count <= 0)
        return out;  // nothing listed says nothing about how many were announced
    for (const QRegularExpression& pattern : patterns()) {
        if (!pattern.isValid())
            continue;
        const QString before = out;
        std::vector<QRegularExpressionMatch> matches;
        for (auto it = pattern.globalMatch(before); it.hasNext();)
            matches.push_back(it.next());
        // Runs from the last match to the first: the offsets refer to before, and a replacement of
        // a different length would shift those behind it.
        for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
            const QString number = m->captured(1);
            const auto v = parseCount(number);
            if (!v || *v == count)
                continue;
            // With a block given, the number must be about that block: its unit starts with the
            // matched measure word, or the rest of the title shares a pair of Han characters with
            // the block's title and unit. Otherwise the number stays.
            if (block && !block->unit.startsWith(m->captured(3))) {
                QString rest = before;
                rest.replace(m->capturedStart(0), m->capturedLength(0), u" "_s);
                const QSet<QString> a = ReportWords::hanBigrams(rest);
                const QSet<QString> b = ReportWords::hanBigrams(block->title + u" "_s + block->unit);
                if (!a.intersects(b))
                    continue;
            }
            QString text;
            // Keeps the writing style: digits are replaced by digits, so "3种方法" with a count of 5
            // becomes "5种方法".
            if (number.front().unicode() < 0x80)
                text = QString::number(count);
            else if (number == u"两"_s && count == 2)
                text = u"两"_s;
            else
                text = ReportLabels{WriteLanguage::zh}.number(count);
            out.replace(m->capturedStart(1), m->capturedLength(1), text);
        }
    }
    return out;
}

Report fix(const Report& report)
{
    Report out = report;
    for (ReportChapter& chapter : out.chapters) {
        for (ReportBlock& b : chapter.blocks) {
            if (b.kind == ReportBlock::Kind::steps)
                b.title = fixCount(b.title, b.items.size());
            else if (b.kind == ReportBlock::Kind::methods && b.entries)
                b.title = fixCount(b.title, qint64(b.entries->size()));
        }
        // A chapter title is changed only if one methods block has more than two entries; with
        // several it is unclear which list the title counts. The pointer into chapter.blocks stays
        // valid because the blocks are no longer modified.
        const ReportBlock* only = nullptr;
        int found = 0;
        for (const ReportBlock& b : chapter.blocks)
            if (b.kind == ReportBlock::Kind::methods && b.entries && b.entries->size() > 2) {
                only = &b;
                ++found;
            }
        if (found == 1) {
            const qint64 c = qint64(only->entries->size());
            chapter.title = fixCount(chapter.title, c, only);
            chapter.label = fixCount(chapter.label, c, only);
        }
    }
    return out;
}

}  // namespace ReportCounts
