/*
 * Corrects recognised text by the user's rules and edits the rule list. compile turns the rules
 * into steps of regular expressions, and Compiled::apply runs each step on the text left by the
 * one before, so a later rule sees an earlier rule's output and the order of the list matters. The
 * paragraph and segment forms of apply compile once and rewrite only the text. adding and removing
 * return a new list and leave the given one unchanged.
 */
#include "vocabulary/ReplacementRules.h"

#include "base/Graphemes.h"
#include "base/TextTrim.h"
#include "core/AppPaths.h"
#include "library/Replace.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ReplacementRules {

namespace {

// A private-use character that stands in for a protected term; it is one UTF-16 unit, which the
// restoring loop in Compiled::apply relies on.
constexpr QChar placeholder = QChar(0xE000);

// ASCII spellings match only where no ASCII letter or digit touches them, so
// "GPT" leaves "ChatGPT" alone; any other spelling matches anywhere.
QRegularExpression pattern(const QString& text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 127; });
    // Escaped so that a spelling such as "C++" is matched literally.
    QString source = QRegularExpression::escape(text);
    // Only ASCII letters and digits block a match, so "GPT" is still found in "用GPT写", with
    // Chinese characters on both sides.
    if (ascii)
        source = u"(?<![A-Za-z0-9])"_s + source + u"(?![A-Za-z0-9])"_s;
    return QRegularExpression(source, QRegularExpression::CaseInsensitiveOption);
}

// Every match becomes `with`, inserted literally (no back-references) in the match's capitals
// (Replace::casedLike); each match replaced is added to `taken`.
QString replaceAll(const QString& text, const QRegularExpression& re, const QString& with,
                   QStringList* taken = nullptr)
{
    // Matches are found in the input, never in the output being built, so inserted text is not
    // matched again in the same call.
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += Replace::casedLike(with, m.captured());
        if (taken)
            taken->append(m.captured());
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Lower-cases both sides, as ReplacementRule::id() does, so rules count as the same here exactly
// when their ids are equal.
bool sameIgnoringCase(const QString& a, const QString& b) { return a.toLower() == b.toLower(); }

bool containsIgnoringCase(const QStringList& list, const QString& s)
{
    return std::any_of(list.begin(), list.end(), [&](const QString& e) { return sameIgnoringCase(e, s); });
}

}  // namespace

QString fileURL() { return fileURL(AppPaths::root()); }

Compiled compile(const std::vector<ReplacementRule>& rules)
{
    Compiled compiled;
    for (const ReplacementRule& rule : rules) {
        if (rule.replacement.isEmpty())
            continue;
        QStringList spellings;
        for (const QString& s : rule.find)
            if (!s.isEmpty())
                spellings.append(s);
        // Longest first, so that a short spelling does not eat part of a longer one: with "数据" and
        // "数据酷" both listed, "数据酷" must go first. Spellings of equal length keep their order.
        std::stable_sort(spellings.begin(), spellings.end(), [](const QString& a, const QString& b) {
            return Graphemes::count(a) > Graphemes::count(b);
        });
        Step step;
        step.replacement = rule.replacement;
        step.protect = pattern(rule.replacement);
        if (!step.protect.isValid())
            continue;
        const QString lowered = rule.replacement.toLower();
        for (const QString& s : spellings) {
            QRegularExpression re = pattern(s);
            if (!re.isValid())
                continue;
            (s.toLower().contains(lowered) ? step.outer : step.inner).push_back(std::move(re));
        }
        if (!step.outer.empty() || !step.inner.empty())
            compiled.steps.push_back(std::move(step));
    }
    return compiled;
}

QString Compiled::apply(const QString& text) const
{
    QString out = text;
    for (const Step& step : steps) {
        for (const QRegularExpression& re : step.outer)
            out = replaceAll(out, re, step.replacement);
        // The right term already in the text is hidden from the shorter spellings; it comes back
        // in the rule's spelling, or as it was written where the rule's is all lower case.
        QStringList hidden;
        // Example: the rule "数据" to "数据库" on "数据库和数据". The first word is hidden, the second is
        // replaced, and the result is "数据库和数据库"; without hiding, the first would become "数据库库".
        out = replaceAll(out, step.protect, QString(placeholder), &hidden);
        for (const QRegularExpression& re : step.inner)
            out = replaceAll(out, re, step.replacement);
        qsizetype next = 0;
        // The placeholders keep their order in the text, so the first one found belongs to the
        // first entry of hidden, and so on.
        for (const QString& original : std::as_const(hidden)) {
            next = out.indexOf(placeholder, next);
            if (next < 0)
                break;
            // With the rule's term "iPhone", a written "IPHONE" comes back as "iPhone"; with the
            // term "python", a written "Python" stays as it was.
            const QString back = step.replacement == step.replacement.toLower() ? original : step.replacement;
            out.replace(next, 1, back);
            // Steps past the restored text, so the search goes on behind it.
            next += back.size();
        }
    }
    return out;
}

QString apply(const std::vector<ReplacementRule>& rules, const QString& text) { return compile(rules).apply(text); }

std::vector<TranscriptParagraph> apply(const std::vector<ReplacementRule>& rules,
                                       const std::vector<TranscriptParagraph>& paragraphs)
{
    if (rules.empty())
        return paragraphs;
    const Compiled compiled = compile(rules);
    std::vector<TranscriptParagraph> out = paragraphs;
    for (TranscriptParagraph& p : out)
        p.text = compiled.apply(p.text);
    return out;
}

std::vector<TranscriptSegment> apply(const std::vector<ReplacementRule>& rules,
                                     const std::vector<TranscriptSegment>& segments)
{
    if (rules.empty())
        return segments;
    const Compiled compiled = compile(rules);
    std::vector<TranscriptSegment> out = segments;
    for (TranscriptSegment& s : out)
        s.text = compiled.apply(s.text);
    return out;
}

// Builds a prompt passage from the rules: spellings "a" and "b" for "C" give "a、b → C", rules are
// separated by "；", and a blank line ends the passage. No rules give an empty text, without the
// heading.
QString promptText(const std::vector<ReplacementRule>& rules)
{
    if (rules.empty())
        return {};
    QStringList parts;
    for (const ReplacementRule& rule : rules)
        parts.append(rule.find.join(u"、"_s) + u" → "_s + rule.replacement);
    return u"已知的识别错误（左边一律改成右边）："_s + parts.join(u"；"_s) + u"\n\n"_s;
}

// Makes the spellings point to the term. Each added spelling is taken away from the rules of other
// terms, so that it does not lead to two terms, and then joins the term's own rule, or a new one
// at the end of the list.
std::vector<ReplacementRule> adding(const QString& spellings, const QString& term,
                                    const std::vector<ReplacementRule>& rules)
{
    const QString trimmedTerm = term.trimmed();
    QStringList added;
    for (const QString& part : splitWrongs(spellings)) {
        const QString s = trimSpacesAndTabs(part);
        // A spelling that differs from the term only in case is left out.
        if (!s.isEmpty() && !sameIgnoringCase(s, trimmedTerm))
            added.append(s);
    }
    if (trimmedTerm.isEmpty() || added.isEmpty())
        return rules;

    std::vector<ReplacementRule> out;
    for (ReplacementRule rule : rules) {
        if (!sameIgnoringCase(rule.replacement, trimmedTerm))
            rule.find.removeIf([&](const QString& s) { return containsIgnoringCase(added, s); });
        // A rule that has lost its last spelling is dropped.
        if (!rule.find.isEmpty())
            out.push_back(std::move(rule));
    }
    // Searched only once out is filled, as push_back could invalidate the iterator.
    const auto own = std::find_if(out.begin(), out.end(), [&](const ReplacementRule& r) {
        return sameIgnoringCase(r.replacement, trimmedTerm);
    });
    ReplacementRule fresh{{}, trimmedTerm};
    // An existing rule keeps its own capitals: adding for "qt" extends the rule "Qt" and leaves it
    // written so.
    ReplacementRule& target = own != out.end() ? *own : fresh;
    for (const QString& s : added)
        if (!containsIgnoringCase(target.find, s))
            target.find.append(s);
    if (own == out.end())
        out.push_back(std::move(fresh));
    return out;
}

// The term must come in lower case already, as from ReplacementRule::id(); only the rule's side is
// lowered here, so "Qt" would remove nothing.
std::vector<ReplacementRule> removing(const QString& lowercasedTerm, const std::vector<ReplacementRule>& rules)
{
    std::vector<ReplacementRule> out;
    for (const ReplacementRule& rule : rules)
        if (rule.replacement.toLower() != lowercasedTerm)
            out.push_back(rule);
    return out;
}

}  // namespace ReplacementRules
