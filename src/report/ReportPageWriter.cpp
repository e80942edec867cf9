/*
 * Builds one recording's report page. pageMark() turns a user's mark into its displayed form, and
 * localPage() does so for each mark before handing them to ReportHTML.
 */
#include "report/ReportPageWriter.h"

#include "base/Graphemes.h"
#include "library/SessionLink.h"

using namespace Qt::StringLiterals;

namespace ReportPageWriter {

namespace {

QString chineseKind(MarkKind kind)
{
    switch (kind) {
    case MarkKind::key: return u"重点"_s;
    case MarkKind::quote: return u"金句"_s;
    case MarkKind::lookup: return u"待查"_s;
    case MarkKind::question: return u"疑问"_s;
    }
    // Reached only for a value outside the enumerators, which then reads as a key mark.
    return u"重点"_s;
}

}  // namespace

ReportMark pageMark(const Mark& mark, const std::vector<TranscriptParagraph>& paragraphs)
{
    QString context;
    // Start is inclusive and end exclusive, so a mark on a boundary takes the later paragraph;
    // with no match the context stays empty.
    for (const TranscriptParagraph& p : paragraphs)
        if (p.start <= mark.time && mark.time < p.end)
            context = p.text.trimmed();
    if (Graphemes::count(context) > 70)
        context = Graphemes::prefix(context, 70) + u"…"_s;
    return {mark.time, chineseKind(mark.effectiveKind()), mark.note, context};
}

QString localPage(const Report& report, const QString& id, const std::vector<Mark>& marks,
                  const std::vector<TranscriptParagraph>& paragraphs)
{
    std::vector<ReportMark> pageMarks;
    for (const Mark& m : marks)
        pageMarks.push_back(pageMark(m, paragraphs));
    // The lambda copies `id`, so it does not depend on the caller's string.
    return ReportHTML::page(report, std::move(pageMarks),
                            [id](double seconds) { return SessionLink::openURL(id, seconds); }, std::nullopt);
}

}  // namespace ReportPageWriter
