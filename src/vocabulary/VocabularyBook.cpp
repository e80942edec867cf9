/*
 * Builds the vocabulary rows and derives views, checks and suggestions from them. items() joins
 * terms, meta table and rules by lower-cased term; filter(), sorted() and exportText() take such
 * rows and return new values, and parseText() reads the exported form back. hearing() compares a
 * transcript before and after proofreading, and its heardRight terms, lower-cased, are the kind of
 * set filter() tests for Show::unneeded. issues() and suggestions() work on the plain lists and
 * rules instead of rows.
 */
#include "vocabulary/VocabularyBook.h"

#include "vocabulary/ReportWords.h"

#include "base/Graphemes.h"
#include "base/TextLines.h"
#include "base/TextTrim.h"
#include "core/AppPaths.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace VocabularyBook {

namespace {

qsizetype countBytes(const QByteArray& hay, const QByteArray& needle)
{
    qsizetype n = 0;
    // Matches do not overlap: "aaaa" holds "aa" twice. The needle must not be empty, or the search
    // would never advance; hearing() skips empty terms for that.
    for (qsizetype at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + needle.size()))
        ++n;
    return n;
}

int sourceRank(VocabularySource s)
{
    // Puts legacy behind every source whose enum value is below 100, wherever the enum lists it.
    return s == VocabularySource::legacy ? 100 : int(s);
}

}  // namespace

std::vector<VocabularyItem> items(const QStringList& terms, const VocabularyMeta::Table& meta,
                                  const std::vector<ReplacementRule>& rules, const QDateTime& fallbackDate)
{
    QHash<QString, QStringList> wrongs;
    // Rules that share an id pool their spellings. They reach a row only if the id equals the
    // lower-cased term.
    for (const ReplacementRule& rule : rules)
        wrongs[rule.id()] += rule.find;
    std::vector<VocabularyItem> out;
    out.reserve(terms.size());
    for (const QString& term : terms) {
        const QString key = term.toLower();
        const auto m = meta.constFind(key);
        // A term without a meta entry gets the fallback date and counts as legacy.
        out.push_back({term, wrongs.value(key), m != meta.cend() ? m->added : fallbackDate,
                       m != meta.cend() ? m->source : VocabularySource::legacy});
    }
    return out;
}

std::vector<VocabularyItem> filter(const std::vector<VocabularyItem>& items, const QString& query, Show show,
                                   const QSet<QString>& heardRight)
{
    // Query, terms and spellings are all compared in lower case; a blank query leaves only the
    // `show` test.
    const QString q = trimSpacesAndTabs(query).toLower();
    std::vector<VocabularyItem> out;
    for (const VocabularyItem& item : items) {
        bool pass = true;
        switch (show) {
        case Show::all: break;
        case Show::withRules: pass = !item.wrongs.isEmpty(); break;
        case Show::plain: pass = item.wrongs.isEmpty(); break;
        case Show::unneeded:
            // A suggested word that has no misheard spellings and was heard correctly anyway.
            // `heardRight` must hold lower-cased terms, or nothing matches.
            pass = item.source == VocabularySource::suggestion && item.wrongs.isEmpty()
                && heardRight.contains(item.term.toLower());
            break;
        }
        if (pass && !q.isEmpty())
            pass = item.term.toLower().contains(q)
                || std::any_of(item.wrongs.begin(), item.wrongs.end(),
                               [&](const QString& w) { return w.toLower().contains(q); });
        if (pass)
            out.push_back(item);
    }
    return out;
}

std::vector<VocabularyItem> sorted(const std::vector<VocabularyItem>& items, Sort by)
{
    // Indices are sorted instead of rows, so that a comparison can also use a row's place in the
    // input.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    switch (by) {
    case Sort::recent:
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (items[a].added != items[b].added)
                return items[a].added > items[b].added;
            // Among equal dates the later row comes first, so words added together appear in
            // reverse: of rows 3 and 5, row 5 leads.
            return a > b;
        });
        break;
    case Sort::alphabet: {
        QCollator collator(QLocale(u"zh_CN"_s));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Numbers compare by value, so "v2" comes before "v10".
        collator.setNumericMode(true);
        const auto ascii = [&](size_t i) {
            return !items[i].term.isEmpty() && items[i].term[0].unicode() < 128;
        };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            // Terms starting with an ASCII character form a block of their own ahead of the rest,
            // and the collator decides only within a block. An empty term falls in the second
            // block.
            if (ascii(a) != ascii(b))
                return ascii(a);
            return collator.compare(items[a].term, items[b].term) < 0;
        });
        break;
    }
    case Sort::source:
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            // The stable sort leaves rows of the same source in their given order.
            return sourceRank(items[a].source) < sourceRank(items[b].source);
        });
        break;
    }
    std::vector<VocabularyItem> out;
    out.reserve(items.size());
    for (size_t i : order)
        out.push_back(items[i]);
    return out;
}

// One line per row: the term, then a tab and the spellings if it has any. A row without spellings
// gets no tab, so a list of bare terms comes out as plain lines.
QString exportText(const std::vector<VocabularyItem>& items)
{
    QStringList out;
    for (const VocabularyItem& item : items)
        out.append(item.wrongs.isEmpty() ? item.term : item.term + u'\t' + item.wrongs.join(u"、"_s));
    return out.join(u'\n');
}

std::vector<std::pair<QString, QStringList>> parseText(const QString& text)
{
    std::vector<std::pair<QString, QStringList>> out;
    for (const QString& line : splitAtLineBreaks(text)) {
        // Leading tabs are passed over, so the first field with content is the term; empty lines
        // and lines of tabs alone are skipped.
        qsizetype i = 0;
        while (i < line.size() && line[i] == u'\t')
            ++i;
        if (i == line.size())
            continue;
        // The first tab after the term ends it, and everything behind that tab is the spelling
        // list. Without a tab the length -1 takes the rest of the line.
        const qsizetype tab = line.indexOf(u'\t', i);
        const QString term = trimSpacesAndTabs(line.mid(i, tab < 0 ? -1 : tab - i));
        if (term.isEmpty())
            continue;
        QStringList wrongs;
        if (tab >= 0) {
            QString part;
            const QString rest = line.mid(tab + 1);
            // Runs one step past the last character, so the final spelling is closed by the same
            // branch as the others; `end` keeps that step from reading outside the string.
            for (qsizetype k = 0; k <= rest.size(); ++k) {
                const bool end = k == rest.size();
                const QChar c = end ? QChar() : rest[k];
                if (end || c == u'、' || c == u',' || c == u'，' || c == u';' || c == u'；') {
                    const QString s = trimSpacesAndTabs(part);
                    if (!s.isEmpty())
                        wrongs.append(s);
                    part.clear();
                } else {
                    part.append(c);
                }
            }
        }
        // Terms leave here only trimmed: repeats stay, and refusal() is not applied.
        out.emplace_back(term, wrongs);
    }
    return out;
}

QString metaURL() { return VocabularyMeta::fileURL(); }

QDateTime fallbackDate() { return VocabularyMeta::fallbackDate(Vocabulary::fileURL()); }

QStringList commonWords(const QStringList& spellings, const WordTest& isWord)
{
    QStringList out;
    for (const QString& s : spellings) {
        // The test sees the trimmed spelling, and the trimmed form is what is returned.
        const QString t = trimSpacesAndTabs(s);
        if (!t.isEmpty() && isWord(t))
            out.append(t);
    }
    return out;
}

// Findings come in three groups, in this order: spellings that are ordinary words, terms that are
// themselves a misheard spelling, and terms that differ only in case or punctuation.
std::vector<Issue> issues(const QStringList& terms, const std::vector<ReplacementRule>& rules, const WordTest& isWord)
{
    std::vector<Issue> out;
    for (const ReplacementRule& rule : rules)
        for (const QString& s : commonWords(rule.find, isWord))
            out.push_back(CommonWord{s, rule.replacement});

    // If several rules claim a spelling, the first one's replacement is reported. With a rule from
    // "cute" to "Qt", the list term "Cute" gives WrongSpelling{"Cute", "Qt"}.
    QHash<QString, QString> spellingTerm;
    for (const ReplacementRule& rule : rules)
        for (const QString& s : rule.find)
            if (!spellingTerm.contains(s.toLower()))
                spellingTerm.insert(s.toLower(), rule.replacement);
    for (const QString& term : terms)
        if (const auto it = spellingTerm.constFind(term.toLower()); it != spellingTerm.cend())
            out.push_back(WrongSpelling{term, *it});

    // QHash has no fixed order, so `keys` remembers the order in which groups first appear.
    QStringList keys;
    QHash<QString, QStringList> groups;
    for (const QString& term : terms) {
        QString key;
        // The key ignores case, white space and . - _ ·, so "GPT-4" and "gpt 4" both become "gpt4"
        // and form one group.
        for (const QChar c : term.toLower())
            if (!c.isSpace() && c != u'.' && c != u'-' && c != u'_' && c != u'·')
                key.append(c);
        if (!groups.contains(key))
            keys.append(key);
        groups[key].append(term);
    }
    for (const QString& key : keys)
        if (groups[key].size() >= 2)
            out.push_back(NearDuplicate{groups[key]});
    return out;
}

Hearing hearing(const QStringList& terms, const QString& raw, const QString& proofread)
{
    const QByteArray r = raw.toLower().toUtf8();
    const QByteArray p = proofread.toLower().toUtf8();
    Hearing out;
    for (const QString& term : terms) {
        const QByteArray t = term.toLower().toUtf8();
        if (t.isEmpty())
            continue;
        const qsizetype j = countBytes(r, t);
        const qsizetype k = countBytes(p, t);
        // Misheard means proofreading more than doubled the count. Raw 0 and proofread 1 is
        // misheard; raw 2 and proofread 4 is still heard right, but 5 is not. A term found in
        // neither text goes in neither list.
        if (k > 2 * j)
            out.misheard.append(term);
        else if (j >= 1)
            out.heardRight.append(term);
    }
    return out;
}

QStringList misheard(const QStringList& terms, const QString& raw, const QString& proofread)
{
    return hearing(terms, raw, proofread).misheard;
}

std::vector<Suggestion> suggestions(const std::vector<Candidate>& candidates, const QStringList& vocabulary,
                                    const std::vector<ReplacementRule>& rules, const QSet<QString>& ignored,
                                    int count)
{
    // These lookups use lower-cased text, so `ignored` has to hold lower-cased terms as well.
    QSet<QString> known;
    for (const QString& term : vocabulary)
        known.insert(term.toLower());
    QSet<QString> spellings;
    for (const ReplacementRule& rule : rules)
        for (const QString& s : rule.find)
            spellings.insert(s.toLower());

    QStringList order;
    QHash<QString, Suggestion> merged;
    for (const Candidate& c : candidates) {
        const QString t = c.term.trimmed();
        const QString l = t.toLower();
        // Counted in user-perceived characters, so a single one is too short however many code
        // units it takes.
        const qsizetype length = Graphemes::count(t);
        if (length < 2 || length > maxTermLength)
            continue;
        // Drops pure numbers and punctuation such as "2024"; Chinese characters count as letters.
        if (std::none_of(t.begin(), t.end(), [](QChar ch) { return ch.isLetter(); }))
            continue;
        if (known.contains(l) || spellings.contains(l) || ignored.contains(l))
            continue;
        // Only an all-lower-case word is dropped as common: "apple" goes, while "Apple" stays
        // because it may be a name.
        if (t == l && ReportWords::isCommonWord(t))
            continue;
        auto it = merged.find(l);
        if (it == merged.end()) {
            order.append(l);
            // The first spelling met is the one shown; later case variants only add their sessions
            // to it.
            it = merged.insert(l, Suggestion{t, {}});
        }
        // A title counts once, so repeating a word within one session does not raise its rank.
        if (!it->sessions.contains(c.title))
            it->sessions.append(c.title);
    }
    // Most sessions first; ties stay in the order the words were first met. Every key in `order`
    // is already in `merged`, so operator[] inserts nothing here.
    std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        return merged[a].sessions.size() > merged[b].sessions.size();
    });
    std::vector<Suggestion> out;
    // A count of zero or less gives an empty result.
    for (qsizetype i = 0; i < order.size() && i < count; ++i)
        out.push_back(merged[order[i]]);
    return out;
}

}  // namespace VocabularyBook
