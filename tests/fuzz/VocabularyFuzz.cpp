// The vocabulary's three files: vocabulary.txt, vocabulary-meta.json and replacements.json.
// Each is read and written back; what a reader had to skip is kept beside the file first.
#include "Fuzz.h"

#include "vocabulary/ReplacementRule.h"
#include "vocabulary/ReplacementRules.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyMeta.h"

#include <QFile>

#include <utility>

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
    // The round trip's first read is the reader's read of the input: checked there, and the
    // copy kept aside checked after it, with no read of its own (the reads are most of the time).
    bool first = true;
    const auto afterFirst = [&](const QString& file) {
        if (std::exchange(first, false))
            checkKept(file, data);
    };
    if (kind == 0) {
        const QString file = folder + u"/vocabulary.txt"_s;
        writeBytes(file, data);
        roundTrip(
            file,
            [&] {
                const QStringList terms = Vocabulary::load(file);
                afterFirst(file);
                check(terms.size() <= Vocabulary::limit, "more terms than the list holds");
                for (const QString& term : terms)
                    check(Vocabulary::isValidTerm(term), "a term the list does not take", term.toUtf8());
                return std::optional(terms);
            },
            [&](const QStringList& list) { Vocabulary::save(list, file); });
    } else if (kind == 1) {
        const QString file = folder + u"/vocabulary-meta.json"_s;
        writeBytes(file, data);
        roundTrip(
            file,
            [&] {
                auto table = VocabularyMeta::load(file);
                afterFirst(file);
                return std::optional(std::move(table));
            },
            [&](const VocabularyMeta::Table& table) { VocabularyMeta::save(table, file); });
    } else {
        const QString file = folder + u"/replacements.json"_s;
        writeBytes(file, data);
        roundTrip(
            file,
            [&] {
                std::vector<ReplacementRule> rules = ReplacementRules::load(file);
                const bool firstRead = first;
                afterFirst(file);
                if (firstRead)
                    // A new spelling for a term, as the word sheet adds it.
                    ReplacementRules::adding(u"fuzz、fuz"_s, u"Fuzz"_s, rules);
                return std::optional(std::move(rules));
            },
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
