#include "summary/SlideNotes.h"

#include "base/Graphemes.h"
#include "summary/PromptText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Slides {

namespace {

QString lines(const QString& text)
{
    QStringList kept;
    for (const QString& line : text.split(u'\n'))
        if (const QString t = line.trimmed(); !t.isEmpty())
            kept.append(t);
    return kept.join(u'\n');
}

QString tidied(const QString& text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    return QString(text).replace(blanks, u" "_s).trimmed();
}

}  // namespace

const QString& marker()
{
    static const QString text = u"【幻灯片】"_s;
    return text;
}

const QString& promptNote()
{
    static const QString line = PromptText::text(u"system-zh.txt"_s).split(u'\n').value(6);
    return line;
}

std::vector<TranscriptParagraph> mergedIntoParagraphs(const std::vector<TranscriptParagraph>& paragraphs,
                                                      const std::vector<Slide>& slides)
{
    std::vector<std::pair<double, QString>> texts;
    qsizetype slideChars = 0;
    for (const Slide& slide : slides)
        if (const QString t = lines(slide.text); !t.isEmpty()) {
            texts.emplace_back(slide.time, t);
            slideChars += Graphemes::count(t);
        }
    if (texts.empty())
        return paragraphs;
    qsizetype transcriptChars = 0;
    for (const TranscriptParagraph& p : paragraphs)
        transcriptChars += Graphemes::count(p.text);
    const qsizetype budget = transcriptChars < 12000 ? 6000 : transcriptChars / 2;
    qsizetype limit = 400;
    if (slideChars > budget)
        limit = std::min<qsizetype>(400, std::max<qsizetype>(60, budget / qsizetype(texts.size())));

    std::vector<TranscriptParagraph> out = paragraphs;
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [time, text] : texts) {
        const auto at = std::find_if(out.begin(), out.end(), [&](const TranscriptParagraph& p) { return p.start > time; });
        out.insert(at, TranscriptParagraph{time, time, marker() + Graphemes::prefix(text, limit)});
    }
    return out;
}

std::vector<Slide> within(const std::vector<Slide>& slides, double from, double to)
{
    std::vector<Slide> out;
    for (const Slide& s : slides)
        if (s.time >= from && s.time <= to)
            out.push_back(s);
    return out;
}

QString cleanupNote(const std::vector<Slide>& slides)
{
    QStringList items;
    for (const Slide& s : slides)
        if (const QString t = tidied(s.text); !t.isEmpty())
            items.append(u"- "_s + Graphemes::prefix(t, 300));
    if (items.isEmpty())
        return {};
    return PromptText::text(u"slides-cleanup-note.txt"_s) + u'\n' + items.join(u'\n') + u"\n\n"_s;
}

}  // namespace Slides
