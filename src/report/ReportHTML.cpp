// The report page as a whole: the entry, the head, navigation, hero, timeline,
// highlights, marks, ending, tools, open points and footer, and the shared text
// operations. Chapters, blocks and questions are in ReportHTMLBlocks.cpp.

#include "report/ReportHTML.h"

#include "base/Graphemes.h"
#include "base/ShownNames.h"
#include "library/TranscriptTime.h"
#include "report/ReportHTMLPage.h"
#include "report/ReportJSON.h"
#include "report/ReportPlan.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportHTML {

namespace {

// An unreadable resource gives an empty string, so the page is still built, only without that
// style or script.
QString resourceText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A corrupt duration must not stretch the axis or the date line without end.
double safeDuration(double duration)
{
    // Zero tells the callers there is nothing to scale against: axisTicks returns no ticks and
    // timeline leaves its section out before dividing by the duration.
    if (!std::isfinite(duration) || duration <= 0)
        return 0;
    return std::min(duration, Transcript::oneYear);
}

QString fixed(double value, int digits)
{
    // QString::asprintf ignores the locale: CSS numbers always use a point.
    return QString::asprintf("%.*f", digits, std::isfinite(value) ? value : 0.0);
}

// The name tells apart which link on the page was followed. The site is joined directly with a
// slash, so it has to come without a trailing one, which is the form checkedAddress returns.
QString campaign(const QString& site, const QString& name)
{
    return site + u"/?utm_source=shared_report&utm_medium=referral&utm_campaign="_s + name;
}

// Rules that depend on the report's language. document() places them after the stylesheet in the
// same style element, so they win over rules of equal specificity there.
QString languageRules(WriteLanguage language)
{
    QString out;
    // Languages without quote marks of their own get no rule here and keep whatever the stylesheet
    // says.
    if (const auto marks = WriteLanguages::quoteMarks(language)) {
        const auto& [o, c] = *marks;
        out += u".quote blockquote::before,.closing::before{content:\""_s + o + u"\"}.quote blockquote::after,.closing::after{content:\""_s + c + u"\"}"_s;
        out += u".marklist q,.mymark q{quotes:\""_s + o + u"\" \""_s + c + u"\"}"_s;
    }
    QString fonts;
    if (language == WriteLanguage::zhHant)
        fonts = u"\"PingFang TC\",\"Microsoft JhengHei\",\"Noto Sans CJK TC\","_s;
    else if (language == WriteLanguage::ja)
        fonts = u"\"Hiragino Sans\",\"Hiragino Kaku Gothic ProN\",\"Yu Gothic\",\"Noto Sans CJK JP\","_s;
    else if (language == WriteLanguage::ko)
        fonts = u"\"Apple SD Gothic Neo\",\"Malgun Gothic\",\"Noto Sans CJK KR\","_s;
    // The language's own fonts come before PingFang SC, because the scripts share code points and
    // the first font holding a character decides its regional shape.
    if (!fonts.isEmpty())
        out += u":root{--sans:-apple-system,BlinkMacSystemFont,"_s + fonts + u"\"PingFang SC\",sans-serif}"_s;
    return out;
}

}  // namespace

const QString& stylesheet()
{
    // Read on the first call only; later calls return a reference to the same string.
    static const QString text = resourceText(u":/report/report.css"_s);
    return text;
}

const QString& script()
{
    static const QString text = resourceText(u":/report/report.js"_s);
    return text;
}

// Quotes are escaped along with the markup characters, so the result fits both element text and
// attribute values in either kind of quote.
QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += u"&amp;"_s; break;
        case '<': out += u"&lt;"_s; break;
        case '>': out += u"&gt;"_s; break;
        case '"': out += u"&quot;"_s; break;
        case '\'': out += u"&#39;"_s; break;
        default: out += c;
        }
    }
    return out;
}

// bdi keeps right-to-left text from reordering the punctuation and numbers next to it. Empty text
// gives no element at all, so callers can join the result without a check.
QString text(const QString& text)
{
    return text.isEmpty() ? QString() : u"<bdi>"_s + escape(text) + u"</bdi>"_s;
}

QString isolated(const QString& text) { return ShownNames::inLine(text); }

// Turns pairs of == into mark elements. Splitting puts marked text at the odd positions: a==b==c
// gives a, b, c, and b is marked.
QString inlineText(const QString& text)
{
    const QStringList pieces = text.split(u"=="_s);
    // Fewer than three pieces means there is no complete pair. The function is named in full
    // because the parameter hides it.
    if (pieces.size() < 3)
        return ReportHTML::text(Highlight::plain(text));
    QString out = u"<bdi>"_s;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        // The last piece is never marked, since no == closes it: in a==b==c==d only b is marked,
        // and d is written plainly.
        if (i % 2 == 1 && i != pieces.size() - 1 && !piece.isEmpty())
            out += u"<mark>"_s + escape(piece) + u"</mark>"_s;
        else
            out += escape(piece);
    }
    // Text made only of markers, such as ====, leaves nothing inside the element and counts as
    // empty.
    return out == u"<bdi>"_s ? QString() : out + u"</bdi>"_s;
}

QString timeRange(double start, double end)
{
    return u"<span class=\"t\">"_s + Transcript::clock(start) + u"–"_s + Transcript::clock(end) + u"</span>"_s;
}

// Tick positions in seconds, the last being the duration itself. The step is 5, 10 or 30 minutes,
// growing with the length so that the number of labels stays small.
std::vector<double> axisTicks(double duration)
{
    duration = safeDuration(duration);
    std::vector<double> out;
    if (duration <= 0)
        return out;
    const double step = duration > 5400 ? 1800 : duration > 1800 ? 600 : 300;
    // A regular tick closer than 0.3 steps to the end is left out, or its label would run into the
    // final one. For 3700 seconds the step is 600 and the limit 3520, so the ticks are 0 to 3000
    // and then 3700. At 90 seconds or less only the end tick remains.
    for (double t = 0; t < duration - 0.3 * step; t += step)
        out.push_back(t);
    out.push_back(duration);
    return out;
}

QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return u"0"_s;
    // Below 1e15 a whole double converts to qint64 exactly, so 3.0 is written as 3 without a point
    // or exponent.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // The shortest digits that read back as the same double, so 0.1 stays 0.1.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString prettyNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    static const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    // One decimal below 100 and none from there on, with the locale's digit grouping: 12.34
    // becomes 12.3 and 1234.6 becomes 1,235.
    QString text = chinese.toString(value, 'f', std::abs(value) < 100 ? 1 : 0);
    const QString point = chinese.decimalPoint();
    // Drops a decimal that is only a zero. 99.96 is still below 100, so it rounds to 100.0 and
    // ends as 100.
    if (text.endsWith(point + u'0'))
        text.chop(point.size() + 1);
    // A small negative value such as -0.04 rounds to -0.0 and loses its decimal above, which
    // leaves a sign on zero.
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

// Rebuilds an address from its checked parts instead of returning the input, so what reaches the
// page has one fixed form: scheme, encoded host, optional port and encoded path, with no trailing
// slash.
std::optional<QString> checkedAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    // Credentials, a query or a fragment refuse the whole address rather than being cut off,
    // because callers append their own paths and queries to the result.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // Plain http is accepted only for the loopback address.
    if (scheme != u"https"_s && !(scheme == u"http"_s && url.host() == u"127.0.0.1"_s))
        return std::nullopt;
    QStringList segments;
    // Decoding first and encoding again keeps an already encoded segment from being encoded twice.
    // Empty segments vanish, so the path //a b/ becomes /a%20b.
    for (const QString& segment : url.path(QUrl::FullyDecoded).split(u'/'))
        if (!segment.isEmpty())
            segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    QString out = scheme + u"://"_s + url.host(QUrl::FullyEncoded);
    // QUrl reports -1 when the address names no port.
    if (url.port() != -1)
        out += u':' + QString::number(url.port());
    for (const QString& segment : segments)
        out += u'/' + segment;
    return out;
}

// Accepts s1 to s999999 without leading zeros, so s0 and s01 are refused.
bool isChapterId(const QString& id)
{
    static const QRegularExpression form(u"^s[1-9][0-9]{0,5}$"_s);
    return form.match(id).hasMatch();
}

// Brings a copy of the report into the one shape Page expects, then lets it write the document.
// The Page methods rely on this work: chapter ids fit for attributes, marks in time order and
// share addresses already checked. The caller's report is not changed.
QString page(const Report& report, std::vector<ReportMark> marks, const LinkFunction& link,
             const std::optional<ReportShare>& share)
{
    Report r = ReportStore::upgraded(report);
    // Questions still in the older groups of a versioned report: shown and counted like the rest.
    if (r.qa && !r.qa->groups.empty()) {
        // The older questions become one segment without a label of its own, starting where the
        // questions start. It goes in front of the existing segments.
        ReportQASegment older{QString(), r.qa->start, {}};
        QStringList tags = r.qa->tags.value_or(QStringList());
        for (const ReportQAGroup& g : r.qa->groups) {
            if (!tags.contains(g.topic))
                tags.append(g.topic);
            for (ReportQAItem item : g.items) {
                QStringList itemTags = item.tags.value_or(QStringList());
                // The group's topic moves onto each question as a tag, without doubling one
                // already there, because the groups themselves are cleared below.
                if (!itemTags.contains(g.topic))
                    itemTags.append(g.topic);
                item.tags = itemTags;
                older.items.push_back(std::move(item));
            }
        }
        auto segments = r.qa->segments.value_or(std::vector<ReportQASegment>{});
        segments.insert(segments.begin(), std::move(older));
        r.qa->segments = std::move(segments);
        r.qa->groups.clear();
        r.qa->tags = tags;
    }
    const WriteLanguage language = r.writeLanguage();
    // This has to work on the raw texts: once escape has turned quotes into entities, there is
    // nothing left to localize.
    if (WriteLanguages::quoteMarks(language))
        r = r.mapTexts({}, [language](const QString& text) { return WriteLanguages::localizeQuotes(text, language); });
    // Ids reach attributes unescaped: anything but the record's own form is replaced by its position.
    for (size_t i = 0; i < r.chapters.size(); ++i)
        if (!isChapterId(r.chapters[i].id))
            r.chapters[i].id = u"s"_s + QString::number(i + 1);
    // Stable, so marks set at the same time keep the order they came in.
    std::stable_sort(marks.begin(), marks.end(), [](const ReportMark& a, const ReportMark& b) { return a.time < b.time; });

    Page p;
    p.r = std::move(r);
    p.marks = std::move(marks);
    p.language = language;
    p.labels = ReportLabels{language};
    // A shared page gets no link function, so timeLink writes its times as plain text. A refused
    // site falls back to the default one, and a refused page address is left out.
    if (share) {
        ReportShare checked;
        checked.site = checkedAddress(share->site).value_or(defaultShareSite);
        if (share->page)
            checked.page = checkedAddress(*share->page);
        p.share = checked;
    } else {
        p.link = link;
    }
    return p.document();
}

// ---- the page

qsizetype Page::questionCount() const { return r.qa ? r.qa->itemCount() : 0; }

// The last chapter in the list that has started by this time; a time before the first start
// belongs to the first chapter. With starts at 0, 600 and 1500, time 700 gives index 1. Without
// chapters the result is -1, which must not be used as an index.
qsizetype Page::owningChapter(double time) const
{
    if (r.chapters.empty())
        return -1;
    qsizetype owner = 0;
    for (size_t i = 0; i < r.chapters.size(); ++i)
        if (r.chapters[i].start <= time)
            owner = static_cast<qsizetype>(i);
    return owner;
}

// Unlike owningChapter, gives nothing once the questions have begun, so callers link to the
// question section or write no link. hasQuestions() is tested before r.qa is read.
std::optional<qsizetype> Page::chapterOf(double time) const
{
    if (r.chapters.empty() || (hasQuestions() && time >= r.qa->start))
        return std::nullopt;
    return owningChapter(time);
}

// No time gives no output, so callers can append the result unconditionally. With a link function
// the time is a link that starts playback, otherwise a plain span.
QString Page::timeLink(std::optional<double> time) const
{
    if (!time)
        return {};
    const QString c = Transcript::clock(*time);
    if (link)
        return u"<a class=\"t\" href=\""_s + escape(link(*time)) + u"\" title=\""_s + escape(labels.playHere()) + u"\">"_s
             + c + u"</a>"_s;
    return u"<span class=\"t\">"_s + c + u"</span>"_s;
}

// Only the start carries a date: 3600 seconds from 23:30 shows 23:30–00:30 under the day it began.
// A corrupt duration counts as 0, which makes both times equal.
QString Page::dateLine() const
{
    static const QLocale posix = QLocale::c();
    const QDateTime start = r.recordedAt.toLocalTime();
    const double duration = safeDuration(r.duration);
    const QDateTime end = start.addMSecs(static_cast<qint64>(duration * 1000));
    return posix.toString(start, u"yyyy.MM.dd"_s) + u" · "_s + posix.toString(start, u"HH:mm"_s) + u"–"_s
         + posix.toString(end, u"HH:mm"_s) + u" · "_s + Transcript::clock(duration);
}

QString Page::summaryText() const
{
    const QString thesis = r.thesis.value_or(QString());
    const QString text = Highlight::plain(thesis.isEmpty() ? r.lede : thesis);
    // Up to 200 characters stay whole; from 201 on the text is cut to 197 and an ellipsis.
    // Counting graphemes keeps the cut from splitting a combined character.
    if (Graphemes::count(text) > 200)
        return Graphemes::prefix(text, 197) + u"…"_s;
    return text;
}

// Writes the sections in reading order. A section without content returns an empty string, so the
// calls below need no conditions.
QString Page::document() const
{
    // The title element and the meta tags cannot hold markup, so the highlight marks are removed
    // here, while hero() renders them.
    const QString title = escape(Highlight::plain(r.title));
    QString out;
    out.reserve(64 * 1024 + stylesheet().size() + script().size());
    out += u"<!DOCTYPE html>\n<html lang=\""_s + WriteLanguages::htmlLang(language)
         + u"\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"Orlatch\">\n<meta name=\"orlatch-style\" content=\""_s
         + styleVersion + u"\">\n<title>"_s + title + u"</title>\n"_s;
    // Previews and icons load from the share site, so these tags are written for shared pages
    // only. noindex asks search engines to leave the page out.
    if (share) {
        const QString site = escape(share->site);
        const QString summary = escape(summaryText());
        QStringList tags{
            u"<meta name=\"robots\" content=\"noindex\">"_s,
            u"<meta property=\"og:type\" content=\"article\">"_s,
            u"<meta property=\"og:site_name\" content=\"Orlatch\">"_s,
            u"<meta property=\"og:title\" content=\""_s + title + u"\">"_s,
            u"<meta property=\"og:description\" content=\""_s + summary + u"\">"_s,
            u"<meta name=\"description\" content=\""_s + summary + u"\">"_s,
            u"<meta property=\"og:image\" content=\""_s + site + u"/og.png\">"_s,
            u"<meta property=\"og:image:width\" content=\"1200\"><meta property=\"og:image:height\" content=\"630\">"_s,
            u"<meta name=\"twitter:card\" content=\"summary_large_image\">"_s,
            u"<link rel=\"icon\" href=\""_s + site + u"/favicon-32x32.png\">"_s,
        };
        if (share->page)
            tags.append(u"<meta property=\"og:url\" content=\""_s + escape(*share->page) + u"\">"_s);
        out += tags.join(u'\n');
    }
    out += u"\n<style>"_s + stylesheet() + languageRules(language)
         + u"</style>\n</head>\n<body>\n<div class=\"progress\" aria-hidden=\"true\"><span id=\"progress\"></span></div>\n"_s;
    out += nav();
    out += hero();
    out += timeline();
    out += highlights();
    out += marksSection();
    for (size_t i = 0; i < r.chapters.size(); ++i)
        out += chapterSection(r.chapters[i], static_cast<qsizetype>(i));
    out += questionsSection();
    out += ending();
    out += tools();
    out += openPoints();
    out += footer();
    // The script stands at the end of the body, so the elements it works on exist when it runs.
    out += u"\n<script>"_s + script() + u"</script>\n</body>\n</html>"_s;
    return out;
}

// The entries for highlights, questions and tools use the same conditions as their sections, so no
// link points to a section that was left out.
QString Page::nav() const
{
    QString links;
    if (r.highlights && !r.highlights->empty())
        links += u"<a href=\"#highlights\" data-nav=\"highlights\">"_s + escape(labels.takeawaysNav()) + u"</a>"_s;
    for (size_t i = 0; i < r.chapters.size(); ++i) {
        const ReportChapter& c = r.chapters[i];
        // The id enters the attributes unescaped, which relies on page() having replaced ids that
        // isChapterId refuses. The colour follows the chapter's position, as in the timeline.
        links += u"<a href=\"#"_s + c.id + u"\" data-nav=\""_s + c.id + u"\"><i class=\"dot "_s
               + colour(static_cast<qsizetype>(i)) + u"\"></i>"_s + text(c.label) + u"</a>"_s;
    }
    if (hasQuestions())
        links += u"<a href=\"#qa\" data-nav=\"qa\"><i class=\"dot cq\"></i>"_s + escape(labels.qa()) + u"</a>"_s;
    if (r.tools && !r.tools->empty())
        links += u"<a href=\"#tools\" data-nav=\"tools\">"_s + escape(labels.toolsNav()) + u"</a>"_s;
    return u"<nav class=\"nav\"><div class=\"wrap nav-in\">\n<a class=\"brand\" href=\"#top\">"_s
         + text(Highlight::plain(r.navTitle)) + u"</a>\n<div class=\"links\">"_s + links + u"</div>\n</div></nav>"_s;
}

QString Page::hero() const
{
    QString meta = escape(dateLine());
    if (!r.occasion.isEmpty())
        meta += u" · "_s + text(r.occasion);
    // The standard footnote comes first, then the report's own notes, all joined by spaces into
    // one paragraph.
    QStringList note{escape(labels.footnote(r.recordedAt))};
    for (const QString& n : r.notes.value_or(QStringList()))
        note.append(text(n));
    QString stats;
    for (const auto& [value, label] : ReportPlan::facts(r))
        stats += u"<div class=\"stat\"><b>"_s + text(value) + u"</b><span>"_s + text(label) + u"</span></div>"_s;
    // Without any facts the surrounding box is left out too.
    if (!stats.isEmpty())
        stats = u"<div class=\"stats\">"_s + stats + u"</div>"_s;
    const QString thesisText = r.thesis.value_or(QString());
    const QString thesis = thesisText.isEmpty() ? QString()
                                                : u"<p class=\"thesis\"><b>"_s + escape(labels.inOneLine()) + u"</b>"_s
                                                      + inlineText(thesisText) + u"</p>"_s;
    return u"<header class=\"hero\" id=\"top\"><div class=\"wrap\">\n<div class=\"hero-top\">\n<div class=\"hero-text\">\n<p class=\"meta\">"_s
         + meta + u"</p>\n<h1>"_s + inlineText(r.title) + u"</h1>\n<p class=\"readnote\">"_s + note.join(u' ')
         + u"</p>\n</div>\n"_s + stats + u"\n</div>\n"_s + thesis + u"\n</div></header>"_s;
}

QString Page::timeline() const
{
    const double duration = safeDuration(r.duration);
    const std::vector<ReportPlan::Span> spans = ReportPlan::spans(r);
    // A single span would be one bar across the full width and show nothing. The duration check
    // also guards the divisions below.
    if (spans.size() < 2 || duration <= 0)
        return {};
    const auto qaSpans = std::count_if(spans.begin(), spans.end(), [](const auto& s) { return s.isQA; });
    QString bars;
    for (const ReportPlan::Span& s : spans) {
        QString colourClass = u"c0"_s;
        if (s.isQA) {
            colourClass = u"cq"_s;
        } else {
            // The span is matched to its chapter by id to take over that chapter's colour; one
            // that matches none keeps c0.
            for (size_t i = 0; i < r.chapters.size(); ++i)
                if (r.chapters[i].id == s.id)
                    colourClass = colour(static_cast<qsizetype>(i));
        }
        // A lone question span leads to the whole question section; with several, each leads to
        // its own part.
        const QString target = s.isQA && qaSpans == 1 ? u"qa"_s : s.id;
        // The share of the recording in percent, which also serves as flex-grow: 900 of 3600
        // seconds gives 25. Below 4 the bar is too narrow for a caption and keeps only its
        // tooltip.
        const double w = (s.end - s.start) / duration * 100;
        // Rounded to whole minutes but never 0, so a span of 20 seconds reads as 1.
        const qint64 minutes = std::max<qint64>(1, Transcript::seconds(std::round((s.end - s.start) / 60)));
        const QString caption = w >= 4 ? u"<b>"_s + text(s.label) + u"</b><small>"_s + QString::number(minutes) + u" "_s
                                             + escape(labels.minutes()) + u"</small>"_s
                                       : QString();
        bars += u"<a class=\"seg "_s + colourClass + (s.isQA ? u" qa"_s : QString()) + u"\" href=\"#"_s
              + (isChapterId(target) || target.startsWith(u"qa"_s) ? target : escape(target)) + u"\" style=\"flex-grow:"_s
              + fixed(w, 3) + u"\" title=\""_s + escape(s.label) + u" · "_s + Transcript::clock(s.start) + u"\"><i></i>"_s
              + caption + u"</a>"_s;
    }
    QString axis;
    for (const double t : axisTicks(duration)) {
        const qint64 whole = Transcript::seconds(t);
        // Hours and minutes without seconds: 5400 reads 1:30.
        const QString tick = t == 0 ? u"0:00"_s : QString::asprintf("%d:%02d", int(whole / 3600), int(whole % 3600 / 60));
        axis += u"<span style=\"left:"_s + fixed(t / duration * 100, 2) + u"%\">"_s + tick + u"</span>"_s;
    }
    QString bands;
    // The two bands need the questions to begin strictly inside the recording, so that both widths
    // are above 0. A start at 2700 of 3600 seconds gives 75% and 25%.
    if (hasQuestions() && r.qa->start > 0 && r.qa->start < duration) {
        const double p = r.qa->start / duration * 100;
        bands = u"<div class=\"tl-bands\"><span style=\"width:"_s + fixed(p, 2) + u"%\">"_s + escape(labels.talk()) + u" · "_s
              + escape(labels.length(r.qa->start)) + u"</span><span class=\"q\" style=\"width:"_s + fixed(100 - p, 2)
              + u"%\">"_s + escape(labels.qa()) + u" · "_s + escape(labels.length(duration - r.qa->start))
              + u"</span></div>"_s;
    }
    return u"<section class=\"tl-wrap\" id=\"overview\"><div class=\"wrap\">\n<p class=\"hint\">"_s
         + escape(labels.timelineHint()) + u"</p>\n<div class=\"tl\"><div class=\"tl-bars\">"_s + bars
         + u"</div><div class=\"tl-axis\">"_s + axis + u"</div>"_s + bands + u"</div>\n</div></section>"_s;
}

QString Page::highlights() const
{
    if (!r.highlights || r.highlights->empty())
        return {};
    QString items;
    int number = 0;
    for (const ReportHighlight& h : *r.highlights) {
        QString title = inlineText(h.title);
        // The title links to the chapter its time falls in. A highlight from the questions has no
        // chapter and keeps a plain title, with just its time below.
        if (h.time)
            if (const auto chapter = chapterOf(*h.time))
                title = u"<a href=\"#"_s + r.chapters[*chapter].id + u"\">"_s + title + u"</a>"_s;
        items += u"<li><span class=\"hn\">"_s + QString::number(++number) + u"</span><div><h3>"_s + title + u"</h3>"_s
               + (h.text.isEmpty() ? QString() : u"<p>"_s + inlineText(h.text) + u"</p>"_s) + timeLink(h.time)
               + u"</div></li>"_s;
    }
    // Only the Chinese heading is preceded by the number of items.
    const QString heading = WriteLanguages::isChinese(language)
                                ? QString::number(r.highlights->size()) + u" "_s + labels.takeaways()
                                : labels.takeaways();
    return u"<section class=\"band\" id=\"highlights\"><div class=\"wrap\">\n<h2>"_s + escape(heading)
         + u"</h2>\n<ol class=\"highlights\">"_s + items + u"</ol>\n</div></section>"_s;
}

QString Page::marksSection() const
{
    if (marks.empty())
        return {};
    QString items;
    for (const ReportMark& m : marks) {
        QString pointer;
        // A mark points to its chapter, or to the question section once the questions have begun.
        // With neither on the page the pointer stays empty.
        if (const auto chapter = chapterOf(m.time))
            pointer = u"<a class=\"to\" href=\"#"_s + r.chapters[*chapter].id + u"\">"_s + text(r.chapters[*chapter].label)
                    + u"</a>"_s;
        else if (hasQuestions())
            pointer = u"<a class=\"to\" href=\"#qa\">"_s + escape(labels.qa()) + u"</a>"_s;
        items += u"<li>"_s + timeLink(m.time) + u"<span class=\"kind\">"_s + text(labels.markKind(m.kind))
               + u"</span><div>"_s + (m.note.isEmpty() ? QString() : u"<b>"_s + text(m.note) + u"</b>"_s)
               + (m.context.isEmpty() ? QString() : u"<q>"_s + text(m.context) + u"</q>"_s) + u"</div>"_s + pointer
               + u"</li>"_s;
    }
    return u"<section class=\"band marks\" id=\"marks\"><div class=\"wrap\">\n<h2>"_s + escape(labels.myMarkers())
         + u"</h2>\n<ul class=\"marklist\">"_s + items + u"</ul>\n</div></section>"_s;
}

QString Page::ending() const
{
    if (!r.ending && r.closing.isEmpty())
        return {};
    const QString closing =
        r.closing.isEmpty() ? QString() : u"<blockquote class=\"closing\">"_s + inlineText(r.closing) + u"</blockquote>"_s;
    // The kicker paragraph is left open here. Each branch below closes it, the first after adding
    // the ending's time, so a change to one has to keep the other balanced.
    QString out = u"<section class=\"band ending\" id=\"ending\"><div class=\"wrap\">\n<p class=\"kicker\">"_s
                + escape(labels.wrapUp());
    if (r.ending) {
        out += timeLink(r.ending->time) + u"</p>\n"_s
             + (r.ending->title.isEmpty() ? QString() : u"<h2>"_s + inlineText(r.ending->title) + u"</h2>"_s) + u"\n"_s
             + u"<ul class=\"points\">"_s;
        for (const QString& point : r.ending->points)
            out += u"<li>"_s + inlineText(point) + u"</li>"_s;
        out += u"</ul>"_s;
    } else {
        out += u"</p>\n\n"_s;
    }
    // The closing quote comes last and stands alone when there is no ending. Its quote marks are
    // drawn by the rules from languageRules, not written into the text.
    return out + closing + u"\n</div></section>"_s;
}

QString Page::tools() const
{
    if (!r.tools || r.tools->empty())
        return {};
    QString items;
    // The name is shown literally, while the use may carry highlight marks.
    for (const ReportTool& t : *r.tools)
        items += u"<li><b>"_s + text(t.name) + u"</b><span>"_s + inlineText(t.use) + u"</span>"_s + timeLink(t.time)
               + u"</li>"_s;
    return u"<section class=\"band\" id=\"tools\"><div class=\"wrap\">\n<h2>"_s + escape(labels.toolsHeading())
         + u"</h2>\n<ul class=\"tools\">"_s + items + u"</ul>\n</div></section>"_s;
}

QString Page::openPoints() const
{
    // An absent list and an empty one are treated alike: heading and introduction are dropped
    // along with the points.
    if (!r.openPoints || r.openPoints->empty())
        return {};
    QString items;
    for (const ReportOpenPoint& o : *r.openPoints)
        items += u"<li><p>"_s + inlineText(o.text) + timeLink(o.time) + u"</p></li>"_s;
    return u"<section class=\"band\" id=\"open\"><div class=\"wrap\">\n<h2>"_s + escape(labels.openHeading())
         + u"</h2>\n<p class=\"lede\">"_s + escape(labels.openLede()) + u"</p>\n<ul class=\"open\">"_s + items
         + u"</ul>\n</div></section>"_s;
}

QString Page::reportThisPage() const
{
    if (!share)
        return {};
    QString address;
    QString last;
    // The last non-empty path segment identifies the page: a path of /p/abc leads to /abuse/abc on
    // the share site. It is read in encoded form because it goes straight into another address.
    if (share->page)
        for (const QString& piece : QUrl(*share->page).path(QUrl::FullyEncoded).split(u'/'))
            if (!piece.isEmpty())
                last = piece;
    if (!last.isEmpty())
        address = share->site + u"/abuse/"_s + last;
    else
        address = u"mailto:"_s + supportAddress + u"?subject="_s
                + QString::fromLatin1(QUrl::toPercentEncoding(u"Report a shared page"_s));
    return u"<p>"_s + escape(labels.sharedNotice()) + u" <a href=\""_s + escape(address) + u"\">"_s
         + escape(labels.reportPage()) + u"</a></p>"_s;
}

QString Page::footer() const
{
    // Holds finished markup, so it is joined below without escaping. A page that is not shared
    // names the product without linking to it.
    const QString product = share ? u"<a href=\""_s + escape(campaign(share->site, u"share_footer"_s)) + u"\">Orlatch</a>"_s
                                  : u"Orlatch"_s;
    QString made;
    if (share) {
        // The logo, name and button each carry their own campaign name. The campaign addresses are
        // escaped because they contain & between their parameters.
        const QString site = escape(share->site);
        made = u"<div class=\"made\">\n<a class=\"made-logo\" href=\""_s + escape(campaign(share->site, u"share_logo"_s))
             + u"\"><picture><source srcset=\""_s + site + u"/logo-dark.png\" media=\"(prefers-color-scheme: dark)\"><img src=\""_s
             + site + u"/logo.png\" width=\"36\" height=\"36\" alt=\"Orlatch\"></picture></a>\n<div class=\"made-text\"><p class=\"made-name\"><a href=\""_s
             + escape(campaign(share->site, u"share_name"_s)) + u"\">Orlatch</a></p>\n<p>"_s + escape(labels.promo())
             + u"</p></div>\n<a class=\"made-cta\" href=\""_s + escape(campaign(share->site, u"share_cta"_s)) + u"\">"_s
             + escape(labels.tryIt()) + u"</a>\n</div>"_s;
    }
    // On a page that is not shared, the report link and the promotion are both empty and only the
    // sentence about the origin of the text remains.
    return u"<footer class=\"foot\"><div class=\"wrap\">\n<p>"_s + escape(labels.writtenBy()) + product
         + escape(labels.fromTranscript()) + escape(labels.disclaimer()) + u"</p>\n"_s + reportThisPage() + u"\n"_s + made
         + u"\n</div></footer>"_s;
}

}  // namespace ReportHTML
