/*
 * Builds the replies of the tools that list recordings, read a transcript or notes, and open a
 * moment in the desktop app. Listing and opening work from the index's records, while the
 * transcript and the notes load one whole file through recordingArgument; a failed id lookup goes
 * to notFound. Replies that span several lines are gathered in a list and joined at the end. No
 * position is kept between calls: a cut list or transcript ends with the offset or time to pass
 * next. The link member must be set before a transcript or notes are asked for, since both call it
 * directly.
 */
#include "mcp/Tools.h"

#include "base/Graphemes.h"
#include "mcp/RecordingId.h"
#include "mcp/SafeTime.h"
#include "mcp/TextRules.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int listDefault = 30;
constexpr int listMaximum = 200;
// A transcript page that holds no more than this, header included, takes the next paragraph even
// when that passes pageSize, so a long paragraph cannot leave a nearly empty page before it.
constexpr qsizetype pageFloor = 200;
constexpr qsizetype pageSize = 12000;
// Bounds the slide lines of getNotes alone; the notes and the marks go out whole and are not
// counted against it.
constexpr qsizetype slideBudget = 8000;

// A blank text or a wrong type counts as no filter at all, so callers only test whether there is a
// value.
std::optional<QString> filterText(const QJsonObject& arguments, const QString& key)
{
    const QJsonValue value = arguments.value(key);
    if (!value.isString())
        return std::nullopt;
    const QString text = TextRules::trimmedWhiteSpace(value.toString());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString quoted(const QString& text) { return u'"' + text + u'"'; }

}  // namespace

namespace {

QString titleLine(const Tools& tools, const AIReadFile& file)
{
    return quoted(file.title) + u" (id: "_s + file.id + u", "_s + tools.dateText(file.createdAt) + u", "_s
           + Tools::lengthText(file.duration) + u")"_s;
}

}  // namespace

Tools::Reply Tools::listRecordings(const QJsonObject& arguments) const
{
    // With no usable limit the default of 30 applies; a given 0 becomes 1 and 500 becomes 200.
    const auto limitArgument = intArgument(arguments.value(u"limit"_s));
    const int limit = limitArgument ? std::clamp(*limitArgument, 1, listMaximum) : listDefault;
    const int offset = intArgument(arguments.value(u"offset"_s)).value_or(0);
    const auto title = filterText(arguments, u"title"_s);
    const auto series = filterText(arguments, u"series"_s);
    const auto range = dateRange(arguments);

    // These pointers lead into the vector that recordings() returns, which lasts only until its
    // next call. Nothing in the loops below may call it again, and leftOutLine runs only after the
    // last pointer has been read.
    std::vector<const LibraryIndex::Recording*> matches;
    for (const LibraryIndex::Recording& f : recordings()) {
        if (!inside(range, f.createdAt))
            continue;
        if (title && !f.title.contains(*title, Qt::CaseInsensitive))
            continue;
        // A recording without a series is compared as empty text, which cannot contain the filter,
        // so a series filter leaves it out.
        if (series && !f.series.value_or(QString()).contains(*series, Qt::CaseInsensitive))
            continue;
        matches.push_back(&f);
    }

    QStringList lines{todayLine()};
    // Each way out below ends here, so recordings left out for their size are named even when
    // nothing matched.
    const auto reply = [&] {
        if (const std::optional<QString> leftOut = leftOutLine())
            lines.append(*leftOut);
        return Reply{lines.join(u'\n'), false};
    };
    if (matches.empty()) {
        lines.append(u"No recordings match."_s);
        return reply();
    }
    const qsizetype total = qsizetype(matches.size());
    if (offset >= total) {
        // Saying "showing 51–50" would read as a fault; say plainly that the list ended.
        lines.append(u"%1 recordings match; offset %2 is past the end, so none are shown."_s.arg(total).arg(offset));
        return reply();
    }
    // With 75 matches, a limit of 30 and an offset of 60, shown is 15: the line says 61–75 and no
    // further call is offered. At offset 30 it says 31–60 and offers offset=60. The check above
    // keeps the difference positive.
    const qsizetype shown = std::min<qsizetype>(limit, total - offset);
    lines.append(u"%1 recordings match; showing %2\u2013%3."_s.arg(total).arg(offset + 1).arg(offset + shown));
    for (qsizetype i = offset; i < offset + shown; ++i) {
        const LibraryIndex::Recording& f = *matches[size_t(i)];
        QStringList fields{u"id: "_s + f.id, quoted(f.title), dateText(f.createdAt), lengthText(f.duration),
                           f.kind == u"in-person"_s ? u"in-person meeting"_s : u"online talk or call"_s};
        if (f.series && !f.series->isEmpty())
            fields.append(u"series: "_s + *f.series);
        if (!f.speakers.isEmpty())
            fields.append(u"speakers: "_s + f.speakers.join(u", "_s));
        fields.append(f.notesPresent ? u"has AI notes"_s : u"no AI notes"_s);
        lines.append(u"- "_s + fields.join(u" | "_s));
    }
    if (offset + shown < total)
        lines.append(u"More: call again with offset=%1."_s.arg(offset + shown));
    return reply();
}

Tools::Reply Tools::getTranscript(const QJsonObject& arguments) const
{
    const std::optional<AIReadFile> found = recordingArgument(arguments);
    if (!found)
        return notFound(arguments);
    const AIReadFile& file = *found;
    const double from = timeArgument(arguments.value(u"from"_s)).value_or(0);
    const auto toArgument = timeArgument(arguments.value(u"to"_s));
    // Without an end the limit is infinite, so the overlap test below needs no special case.
    const double to = toArgument.value_or(std::numeric_limits<double>::infinity());

    QStringList lines{titleLine(*this, file)};
    if (!file.speakers.isEmpty())
        lines.append(u"Speakers: "_s + file.speakers.join(u", "_s));
    lines.append(u"Link to any moment: ["_s + clock(from) + u"]("_s + link(file.id, from)
                 + u") (change t= to the seconds; write each time you cite as a link like this)"_s);
    lines.append(QString());
    // The header counts towards the page size too, in the same unit as the paragraphs.
    qsizetype size = Graphemes::count(lines.join(u'\n'));

    std::optional<QString> previous;
    bool any = false;
    for (const AIReadParagraph& p : file.paragraphs) {
        // Keeps paragraphs that overlap the range, whole and uncut. For 60 to 120 seconds, one
        // from 50 to 65 is shown, but one that ends at 60 or starts at 120 is not.
        if (!(p.end > from && p.start < to))
            continue;
        QString line = u'[' + clock(p.start) + u"] "_s;
        // The name is written only when the speaker changes. Each page starts with no previous
        // speaker, so it can be read alone, and a paragraph without a speaker resets this, so the
        // next known one is named again.
        if (p.speaker && (!previous || *previous != *p.speaker))
            line += *p.speaker + u": "_s;
        line += p.text;
        const qsizetype chars = Graphemes::count(line);
        // A page always moves on: it never ends before its first line, nor before a
        // paragraph of the second it starts at, or the next page would be this one again.
        const bool mayEnd = any && double(SafeTime::seconds(p.start)) > from;
        // At size 11900 a line of 150 would make 12050, past 12000, so the page ends and this
        // paragraph's start becomes the next from.
        if (mayEnd && size > pageFloor && size + chars > pageSize) {
            lines.append(QString());
            QString more = u"More: call get_transcript with id="_s + file.id + u" from="_s
                           + QString::number(SafeTime::seconds(p.start));
            // The end of the range is handed on, or the following pages would run to the end of
            // the recording.
            if (toArgument)
                more += u" to="_s + QString::number(SafeTime::seconds(*toArgument));
            lines.append(more + u"."_s);
            return {lines.join(u'\n'), false};
        }
        lines.append(line);
        // The extra one is the line break that join puts between lines.
        size += chars + 1;
        previous = p.speaker;
        any = true;
    }
    if (!any)
        lines.append(u"(No words in this part.)"_s);
    return {lines.join(u'\n'), false};
}

Tools::Reply Tools::getNotes(const QJsonObject& arguments) const
{
    const std::optional<AIReadFile> found = recordingArgument(arguments);
    if (!found)
        return notFound(arguments);
    const AIReadFile& file = *found;
    QStringList lines{titleLine(*this, file),
                      u"Link to a moment: "_s + link(file.id, 0)
                          + u" (set t= to the seconds; times like [00:04:24] in the notes are hours:minutes:seconds)"_s,
                      QString()};
    if (file.notes && !file.notes->isEmpty()) {
        lines.append(u"## AI notes"_s);
        lines.append(*file.notes);
    } else {
        lines.append(u"No AI notes yet. Use get_transcript to read what was said."_s);
    }
    if (!file.marks.empty()) {
        lines.append(QString());
        lines.append(u"## Marks the user made"_s);
        for (const AIReadMoment& m : file.marks) {
            lines.append(u"- ["_s + clock(m.time) + u"]("_s + link(file.id, m.time) + u") "_s
                         + (m.text.isEmpty() ? u"(marked)"_s : m.text));
        }
    }
    if (!file.slides.empty()) {
        lines.append(QString());
        lines.append(u"## Words on the slides"_s);
        qsizetype used = 0;
        for (const AIReadMoment& s : file.slides) {
            // A copy, because replace changes the text in place. Line breaks become slashes so
            // that a slide stays one list item: "Plan" over "Costs" reads "Plan / Costs".
            QString text = s.text;
            const QString line = u"- ["_s + clock(s.time) + u"] "_s + text.replace(u'\n', u" / "_s);
            const qsizetype chars = Graphemes::count(line);
            // The first slide that does not fit ends the list, even if a later one is short
            // enough. The number given is that of all slides, including those listed above.
            if (used + chars > slideBudget) {
                lines.append(u"- \u2026 (%1 slides in all; the rest left out)"_s.arg(file.slides.size()));
                break;
            }
            lines.append(line);
            used += chars;
        }
    }
    return {lines.join(u'\n'), false};
}

Tools::Reply Tools::openInApp(const QJsonObject& arguments) const
{
    // Its id and title are all it needs of the recording.
    const QJsonValue id = arguments.value(u"id"_s);
    const std::vector<LibraryIndex::Recording>& all = recordings();
    // The type test matters: toString gives empty text for a value that is not a string, and that
    // must not be compared as an id. The iterator points into the index's vector, so recordings()
    // must not be called again before the reply is built.
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto& r) { return id.isString() && r.id == id.toString(); });
    if (found == all.end())
        return notFound(arguments);
    // The id goes into a URL unescaped: one that could change the URL's shape is never used.
    if (!RecordingId::isSafe(found->id))
        return noSuchRecording();
    const double at = timeArgument(arguments.value(u"at"_s)).value_or(0);
    const QString url = u"orlatch://open/"_s + found->id + u"?t="_s + QString::number(SafeTime::seconds(at));
    if (!openURL(url))
        return {u"Couldn't open Orlatch. Is it installed on this computer?"_s, true};
    return {u"Opened "_s + quoted(found->title) + u" in Orlatch at "_s + clock(at) + u"."_s, false};
}
