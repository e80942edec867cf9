// Word-list files imported into the vocabulary: text, Markdown, CSV, TSV and .xlsx. What
// an import takes, exported as CSV or as plain text, reads back as the same words.
#include "Fuzz.h"

#include "vocabulary/ArchiveLimit.h"
#include "vocabulary/ReplacementRules.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyBook.h"
#include "vocabulary/WordListFile.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Imports the input as a word list, exports the words as CSV and as plain text, and requires both
// to read back the same. The selector is an index into this array, so the order is tied to the
// char given with each seed: 2 is CSV, 4 is .xlsx. Both the input and the CSV exports pass through
// imported(), which makes the two sides comparable.
const QString extensions[] = {u"txt"_s, u"md"_s, u"csv"_s, u"tsv"_s, u"xlsx"_s};

// The words as the vocabulary page's import keeps them.
std::vector<VocabularyItem> imported(const std::vector<WordListFile::Entry>& entries)
{
    QStringList terms;
    for (const WordListFile::Entry& e : entries)
        terms << e.term;
    terms = Vocabulary::merge({}, terms);
    std::vector<ReplacementRule> rules;
    for (const WordListFile::Entry& e : entries) {
        // merge() may leave words out, so the entry is looked up by its cleaned form, and one that
        // was not taken loses its spellings too.
        const QString term = Vocabulary::cleaned(e.term);
        if (!terms.contains(term))
            continue;
        QStringList spellings;
        for (const QString& w : e.wrongs)
            if (!Vocabulary::spellingRefusal(w))
                spellings << w;
        // adding() takes the spellings as one string, joined with 、. An entry whose spellings were
        // all refused keeps its term but adds no rule.
        if (!spellings.isEmpty())
            rules = ReplacementRules::adding(spellings.join(u"、"_s), term, rules);
    }
    return VocabularyBook::items(terms, {}, rules, QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC));
}

// Lists the words for a failure message, one a line, such as "term <- wrong1 | wrong2".
QByteArray described(const std::vector<VocabularyItem>& items)
{
    QByteArray out;
    for (const VocabularyItem& item : items)
        out += item.term.toUtf8() + " <- " + item.wrongs.join(u" | "_s).toUtf8() + '\n';
    return out;
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    const QString& extension = extensions[selector(data, 5)];
    const QString folder = freshFolder(u"words"_s);
    const QString file = folder + u"/words."_s + extension;
    writeBytes(file, data);
    std::vector<WordListFile::Entry> entries;
    try {
        entries = WordListFile::read(file);
    } catch (const WordListFile::Failure&) {
        // A file the reader refuses ends the input here. The reads of the exports below have no
        // such catch, as a Failure there would concern our own CSV.
        return;
    }
    const std::vector<VocabularyItem> items = imported(entries);
    for (const bool english : {true, false}) {
        const QString csv = folder + u"/export.csv"_s;
        writeBytes(csv, WordListFile::csv(items, english).toUtf8());
        const std::vector<VocabularyItem> back = imported(WordListFile::read(csv));
        // The sizes are compared first because the loop below uses positions in items to index
        // back.
        check(back.size() == items.size(), "the CSV export reads back as other words",
              described(items) + "----\n" + described(back));
        for (size_t i = 0; i < items.size(); ++i)
            check(back[i].term == items[i].term && back[i].wrongs == items[i].wrongs,
                  "the CSV export reads back as other words", described(items) + "----\n" + described(back));
    }
    // Compared straight from the parser, as pairs of term and spellings, without going through
    // imported().
    const auto lines = VocabularyBook::parseText(VocabularyBook::exportText(items));
    check(lines.size() == items.size(), "the plain-text export reads back as other words");
    for (size_t i = 0; i < items.size(); ++i)
        check(lines[i].first == items[i].term && lines[i].second == items[i].wrongs,
              "the plain-text export reads back as other words", described(items));
}

void Fuzz::seeds(Seeds& out)
{
    const QString fixtures = QStringLiteral(ORLATCH_FIXTURES) + u"/vocabulary/"_s;
    out.addFile(char(2), fixtures + u"libreoffice-words.csv"_s);
    out.addFile(char(4), fixtures + u"libreoffice-words.xlsx"_s);
    std::vector<VocabularyItem> items;
    QString text;
    for (const QString& name : canaries()) {
        // The term is cut to the longest allowed, while the whole text stands as its misheard
        // spelling.
        items.push_back({name.left(Vocabulary::maxTermLength), {name}, {}, VocabularySource::file});
        text += name + u'\n';
    }
    out.add(char(0), text.toUtf8());
    // Covers a table row with a bold term and two spellings, and a list item in backticks.
    out.add(char(1), (u"# Words\n\n| Term | Misheard as |\n| --- | --- |\n| **"_s + canaries().first() +
                      u"** | a; b |\n- `"_s + canaries().last() + u"`\n"_s)
                         .toUtf8());
    out.add(char(2), WordListFile::csv(items, true).toUtf8());
    out.add(char(3), (u"Term\tMisheard as\n"_s + canaries()[2] + u"\tx、y\n"_s).toUtf8());
}
