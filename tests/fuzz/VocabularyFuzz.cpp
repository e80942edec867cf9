// The vocabulary's three files: vocabulary.txt, vocabulary-meta.json and replacements.json.
// Each is read and written back; what a reader had to skip is kept beside the file first.
#include "Fuzz.h"

#include "vocabulary/ReplacementRule.h"
#include "vocabulary/ReplacementRules.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyMeta.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Whatever was kept beside the file holds the file as it was.
void checkKept(const QString& file, QByteArrayView data)
{
    if (QFile::exists(file + u".unread"_s))
        Fuzz::check(Fuzz::readBytes(file + u".unread"_s) == data, "the copy kept aside is not the file");
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    const int kind = selector(data, 3);
    const QString folder = freshFolder(u"vocabulary"_s);
    if (kind == 0) {
        const QString file = folder + u"/vocabulary.txt"_s;
        writeBytes(file, data);
        const QStringList terms = Vocabulary::load(file);
        checkKept(file, data);
        check(terms.size() <= Vocabulary::limit, "more terms than the list holds");
        for (const QString& term : terms)
            check(Vocabulary::isValidTerm(term), "a term the list does not take", term.toUtf8());
        roundTrip(
            file, [&] { return std::optional(Vocabulary::load(file)); },
            [&](const QStringList& list) { Vocabulary::save(list, file); });
    } else if (kind == 1) {
        const QString file = folder + u"/vocabulary-meta.json"_s;
        writeBytes(file, data);
        VocabularyMeta::load(file);
        checkKept(file, data);
        roundTrip(
            file, [&] { return std::optional(VocabularyMeta::load(file)); },
            [&](const VocabularyMeta::Table& table) { VocabularyMeta::save(table, file); });
    } else {
        const QString file = folder + u"/replacements.json"_s;
        writeBytes(file, data);
        const std::vector<ReplacementRule> rules = ReplacementRules::load(file);
        checkKept(file, data);
        // A new spelling for a term, as the word sheet adds it.
        ReplacementRules::adding(u"fuzz、fuz"_s, u"Fuzz"_s, rules);
        roundTrip(
            file, [&] { return std::optional(ReplacementRules::load(file)); },
            [&](const std::vector<ReplacementRule>& list) { ReplacementRules::save(list, file); });
    }
}

void Fuzz::seeds(Seeds& out)
{
    const QString folder = freshFolder(u"vocabulary"_s);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC);
    QStringList terms;
    VocabularyMeta::Table meta;
    std::vector<ReplacementRule> rules;
    for (const QString& text : canaries()) {
        const QString term = text.left(Vocabulary::maxTermLength);
        terms = Vocabulary::merge(terms, {term});
        meta.insert(term.toLower(), {at, VocabularySource::manual});
        rules = ReplacementRules::adding(text, term, rules);
    }
    Vocabulary::save(terms, folder + u"/vocabulary.txt"_s);
    out.addFile(char(0), folder + u"/vocabulary.txt"_s);
    VocabularyMeta::save(meta, folder + u"/vocabulary-meta.json"_s);
    out.addFile(char(1), folder + u"/vocabulary-meta.json"_s);
    ReplacementRules::save(rules, folder + u"/replacements.json"_s);
    out.addFile(char(2), folder + u"/replacements.json"_s);
}
