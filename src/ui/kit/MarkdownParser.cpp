/*
 * Reads Markdown in two stages: parse() makes at most one block of a line and leaves the block's
 * text raw, and inlineRuns() or parseInline() resolves such a text into styled runs. The inline
 * parser goes from left to right, looks ahead for a closing delimiter and calls itself on the text
 * between with one more style set. A delimiter without a partner stays literal text. Every level
 * of the recursion appends to the same run list, so runs come out in reading order.
 */
#include "ui/kit/MarkdownParser.h"

#include "library/TranscriptTexts.h"

#include <QStringView>

using namespace Qt::StringLiterals;

namespace MarkdownParser {

namespace {

bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimHorizontal(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isHorizontalSpace(s.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

int leadingSpaces(const QString& line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == u' ')
        ++n;
    return n;
}

// The styles set by the delimiters around a stretch. Each nested stretch gets its own extended
// copy, so a style ends where its stretch ends.
struct Style {
    bool strong = false;
    bool emphasis = false;
    bool strike = false;
    QString link;
};

class InlineParser {
public:
    explicit InlineParser(std::vector<Run>& out) : out_(out) {}

    void parse(QStringView s, const Style& style)
    {
        QString plain;
        // Literal characters gather in `plain` and must be flushed before a code, link or nested
        // run is pushed, or they would land after it.
        const auto flush = [&] {
            if (!plain.isEmpty())
                push(plain, style, false);
            plain.clear();
        };
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s.at(i);
            // An escaped * or _ or [ goes in as plain text and is stepped over, so it cannot open
            // anything. Before a letter the backslash itself stays.
            if (c == u'\\' && i + 1 < s.size() && s.at(i + 1).unicode() < 128 && s.at(i + 1).isPunct()) {
                plain += s.at(i + 1);
                i += 2;
                continue;
            }
            if (c == u'`') {
                const qsizetype n = runLength(s, i, u'`');
                // Only a run of exactly as many backticks closes the code, so code opened by two
                // may hold a single one. What is inside is not parsed further.
                const qsizetype close = findBacktickRun(s, i + n, n);
                if (close >= 0) {
                    flush();
                    QString code = s.mid(i + n, close - i - n).toString();
                    // One space comes off each end, which lets code start or end with a backtick;
                    // code made only of spaces keeps them.
                    if (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ') && code.trimmed().size() > 0)
                        code = code.mid(1, code.size() - 2);
                    push(code, style, true);
                    i = close + n;
                    continue;
                }
                plain += s.mid(i, n);
                i += n;
                continue;
            }
            // Links do not nest: inside a link's text style.link is set, and a "[" there stays
            // literal.
            if (c == u'[' && style.link.isEmpty()) {
                qsizetype textEnd = -1;
                qsizetype urlEnd = -1;
                QString url;
                if (link(s, i, textEnd, urlEnd, url)) {
                    flush();
                    Style inner = style;
                    inner.link = url;
                    parse(s.mid(i + 1, textEnd - i - 1), inner);
                    i = urlEnd + 1;
                    continue;
                }
            }
            if (c == u'*' || c == u'_' || c == u'~') {
                const qsizetype n = runLength(s, i, c);
                // An underscore right after a letter or digit does not open, so snake_case stays
                // whole; a star in the same place may open.
                const bool intraword = c == u'_' && i > 0 && s.at(i - 1).isLetterOrNumber();
                const bool opens = i + n < s.size() && !s.at(i + n).isSpace() && !intraword;
                // How many delimiter characters are used up; 0 leaves a "~" run of any length but
                // two literal. For "***a***" two stars on each side make strong, and the nested
                // call gets "*a*" and makes it emphasis.
                const qsizetype width = c == u'~' ? (n == 2 ? 2 : 0) : (n >= 2 ? 2 : 1);
                if (opens && width > 0) {
                    const qsizetype close = findCloser(s, i + width, c, width);
                    if (close >= 0) {
                        flush();
                        Style inner = style;
                        if (c == u'~')
                            inner.strike = true;
                        else if (width == 2)
                            inner.strong = true;
                        else
                            inner.emphasis = true;
                        parse(s.mid(i + width, close - i - width), inner);
                        i = close + width;
                        continue;
                    }
                }
                plain += s.mid(i, n);
                i += n;
                continue;
            }
            plain += c;
            ++i;
        }
        flush();
    }

private:
    static qsizetype runLength(QStringView s, qsizetype at, QChar c)
    {
        qsizetype n = 0;
        while (at + n < s.size() && s.at(at + n) == c)
            ++n;
        return n;
    }

    static qsizetype findBacktickRun(QStringView s, qsizetype from, qsizetype n)
    {
        for (qsizetype i = from; i < s.size();) {
            if (s.at(i) == u'`') {
                const qsizetype run = runLength(s, i, u'`');
                if (run == n)
                    return i;
                i += run;
            } else {
                ++i;
            }
        }
        return -1;
    }

    // A closing delimiter of `width` characters after non-space text; in a longer run the last ones close.
    static qsizetype findCloser(QStringView s, qsizetype from, QChar c, qsizetype width)
    {
        for (qsizetype i = from; i < s.size();) {
            const QChar x = s.at(i);
            // Code spans are stepped over whole, so a delimiter inside code does not close a style
            // begun outside it.
            if (x == u'`') {
                const qsizetype n = runLength(s, i, u'`');
                const qsizetype close = findBacktickRun(s, i + n, n);
                i = close >= 0 ? close + n : i + n;
                continue;
            }
            if (x == u'\\') {
                i += 2;
                continue;
            }
            if (x == c) {
                const qsizetype run = runLength(s, i, c);
                // Asking for i > from also rules out an empty stretch between opener and closer.
                const bool afterText = i > from && !s.at(i - 1).isSpace();
                const bool wordAfter = c == u'_' && i + run < s.size() && s.at(i + run).isLetterOrNumber();
                // A run of exactly two does not close single emphasis, as it belongs to strong: in
                // "*a **b** c*" the search passes both pairs and stops at the last star.
                const bool fits = c == u'~' ? run == 2 : (width == 2 ? run >= 2 : (run == 1 || run >= 3));
                if (afterText && fits && !wordAfter)
                    return i + run - width;
                i += run;
                continue;
            }
            ++i;
        }
        return -1;
    }

    // "[text](url)" at `at`: the positions of "]" and ")" and the target.
    static bool link(QStringView s, qsizetype at, qsizetype& textEnd, qsizetype& urlEnd, QString& url)
    {
        // Counting brackets lets the text hold balanced pairs: "[a [b] c](u)" ends at the outer
        // "]". An escaped bracket is not counted.
        int depth = 0;
        qsizetype i = at;
        for (; i < s.size(); ++i) {
            const QChar x = s.at(i);
            if (x == u'\\') {
                ++i;
            } else if (x == u'[') {
                ++depth;
            } else if (x == u']') {
                if (--depth == 0)
                    break;
            }
        }
        if (i >= s.size() || i + 1 >= s.size() || s.at(i + 1) != u'(')
            return false;
        textEnd = i;
        // The test comes before the subtraction: for "a(b))" the first ")" takes the count from 1
        // to 0, and the second finds 0 and ends the target.
        int parens = 0;
        qsizetype j = i + 2;
        for (; j < s.size(); ++j) {
            const QChar x = s.at(j);
            if (x == u'(')
                ++parens;
            else if (x == u')' && parens-- == 0)
                break;
        }
        if (j >= s.size())
            return false;
        QString target = s.mid(i + 2, j - i - 2).toString().trimmed();
        // A target in angle brackets keeps the spaces inside it; any other is cut at its first
        // space.
        if (target.startsWith(u'<') && target.endsWith(u'>'))
            target = target.mid(1, target.size() - 2);
        else if (const qsizetype space = target.indexOf(u' '); space >= 0)
            target = target.left(space);  // a title after the target is not shown
        if (target.isEmpty())
            return false;
        urlEnd = j;
        url = target;
        return true;
    }

    void push(const QString& text, const Style& style, bool code)
    {
        // Neighbours of equal style join even when written apart: "**a**__b__" gives one strong
        // run "ab".
        Run run{text, style.strong, style.emphasis, code, style.strike, style.link};
        if (!out_.empty()) {
            Run& last = out_.back();
            if (last.strong == run.strong && last.emphasis == run.emphasis && last.code == run.code
                && last.strike == run.strike && last.link == run.link) {
                last.text += run.text;
                return;
            }
        }
        out_.push_back(std::move(run));
    }

    std::vector<Run>& out_;
};

}  // namespace

std::vector<Block> parse(const QString& text, bool hideTitle)
{
    std::vector<Block> blocks;
    bool titlePending = hideTitle;
    for (const QString& line : text.split(u'\n')) {
        // Taken from the raw line, because trimming removes the indent. Only spaces count, so a
        // line that starts with a tab has indent 0.
        const int indent = leadingSpaces(line);
        const QString t = trimHorizontal(line);
        if (t.isEmpty())
            continue;
        // To-do markers are tested before bullets, since "- [ ] a" also starts with "- ". The line
        // is already trimmed, so a marker with nothing after it has lost its space: "# " becomes
        // the paragraph "#".
        if (t.startsWith(u"### "_s)) {
            blocks.push_back({Kind::H3, t.mid(4)});
        } else if (t.startsWith(u"## "_s)) {
            blocks.push_back({Kind::H2, t.mid(3)});
        } else if (t.startsWith(u"# "_s)) {
            if (titlePending)
                titlePending = false;
            else
                blocks.push_back({Kind::H1, t.mid(2)});
        } else if (t == u"---"_s || t == u"***"_s) {
            blocks.push_back({Kind::Rule, {}});
        } else if (t.startsWith(u"- [ ] "_s) || t.startsWith(u"* [ ] "_s)) {
            blocks.push_back({Kind::Todo, t.mid(6), 0, false});
        } else if (t.toLower().startsWith(u"- [x] "_s)) {
            blocks.push_back({Kind::Todo, t.mid(6), 0, true});
        } else if (t.startsWith(u"- "_s) || t.startsWith(u"* "_s)) {
            // Two spaces make a level, rounded down: an indent of 1 gives 0, of 5 gives 2.
            blocks.push_back({Kind::Bullet, t.mid(2), indent / 2});
        } else if (t.startsWith(u'>')) {
            blocks.push_back({Kind::Quote, trimHorizontal(t.mid(1))});
        } else {
            blocks.push_back({Kind::Paragraph, t});
        }
    }
    return blocks;
}

std::vector<Run> parseInline(const QString& text)
{
    std::vector<Run> runs;
    InlineParser(runs).parse(text, {});
    return runs;
}

std::vector<Run> inlineRuns(const QString& blockText)
{
    // The times are linked first, so that the inline parse turns them into link runs like the
    // links a text already had.
    return parseInline(Transcript::linkStamps(blockText, &Transcript::seekLink));
}

QString kindName(Kind kind)
{
    // A new Kind needs its name here, or it falls through to the empty string below.
    switch (kind) {
    case Kind::H1: return u"h1"_s;
    case Kind::H2: return u"h2"_s;
    case Kind::H3: return u"h3"_s;
    case Kind::Bullet: return u"bullet"_s;
    case Kind::Todo: return u"todo"_s;
    case Kind::Quote: return u"quote"_s;
    case Kind::Paragraph: return u"paragraph"_s;
    case Kind::Rule: return u"rule"_s;
    }
    return {};
}

}  // namespace MarkdownParser
