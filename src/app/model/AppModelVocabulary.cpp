// The vocabulary and the replacement rules as the model publishes and stores them.

#include "app/model/AppModel.h"

#include "base/Background.h"
#include "base/Settings.h"
#include "base/TextTrim.h"
#include "library/SessionStore.h"
#include "vocabulary/Vocabulary.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The stored list holds lower-cased terms; ignoreSuggestions() writes it and vocabularyInsights()
// reads it.
const QString ignoredKey = u"vocabularyIgnored"_s;

}  // namespace

// Changes the rules in memory and tells listeners, but saves nothing; setReplacementRules() adds
// the save and the refresh.
void AppModel::assignReplacementRules(const std::vector<ReplacementRule>& rules)
{
    emit willChange();
    replacementRules_ = rules;
    ++rulesVersion_;  // every cached transcript is built again with these rules
    emit replacementRulesChanged(replacementRules_);
}

void AppModel::setReplacementRules(const std::vector<ReplacementRule>& rules)
{
    // Assigning comes first because the save reads replacementRules_, and rulesVersion_ must be
    // raised before the outputs are refreshed.
    assignReplacementRules(rules);
    ReplacementRules::save(replacementRules_, ReplacementRules::fileURL(dataRoot()));
    refreshAllOutputs();
    reloadSessions();
    raiseRevision();
}

// Replaces the whole table, so a caller that changes a few entries passes an edited copy of
// vocabularyMeta_.
void AppModel::setVocabularyMeta(const VocabularyMeta::Table& table)
{
    publish(vocabularyMeta_, table, &AppModel::vocabularyMetaChanged);
    VocabularyMeta::save(vocabularyMeta_, VocabularyMeta::fileURL(dataRoot()));
}

// Replaces the list, saves it and drops the metadata of terms no longer in it. With the terms "Qt"
// and metadata for "qt" and "kde", only "qt" is kept. It creates no metadata, so callers that add
// or rename a term put its entry into vocabularyMeta_ beforehand.
void AppModel::setVocabulary(const QStringList& terms)
{
    publish(vocabulary_, terms, &AppModel::vocabularyChanged);
    Vocabulary::save(vocabulary_, Vocabulary::fileURL(dataRoot()));
    QSet<QString> keys;
    for (const QString& term : vocabulary_)
        keys.insert(term.toLower());
    VocabularyMeta::Table kept;
    for (auto it = vocabularyMeta_.begin(); it != vocabularyMeta_.end(); ++it)
        if (keys.contains(it.key()))
            kept.insert(it.key(), it.value());
    // Runs even when no entry was dropped, so this call also saves metadata that addVocabulary()
    // and updateWord() have only assigned in memory.
    setVocabularyMeta(kept);
}

// Returns how many terms were new. It relies on merge() keeping the present terms in front and
// appending the new ones: with 3 terms before and 5 after, indexes 3 and 4 get a date and source,
// and the result is 2.
int AppModel::addVocabulary(const QStringList& terms, VocabularySource source)
{
    const QStringList merged = Vocabulary::merge(vocabulary_, terms);
    const qsizetype before = vocabulary_.size();
    if (merged.size() <= before)
        return 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    VocabularyMeta::Table table = vocabularyMeta_;
    for (qsizetype i = before; i < merged.size(); ++i)
        table.insert(merged[i].toLower(), VocabularyMeta{now, source});
    // The metadata goes in before the terms, so that listeners told of the new vocabulary find its
    // entries and setVocabulary() saves them.
    emit willChange();
    vocabularyMeta_ = std::move(table);
    emit vocabularyMetaChanged();
    setVocabulary(merged);
    return int(merged.size() - before);
}

// Closes two gaps: terms without metadata get an entry, and replacements of the rules that the
// vocabulary lacks are added as terms.
void AppModel::repairVocabulary()
{
    QStringList missing;
    for (const QString& term : vocabulary_)
        if (!vocabularyMeta_.contains(term.toLower()))
            missing.append(term.toLower());
    if (!missing.isEmpty()) {
        // The missing terms share one date and are marked legacy; entries that exist keep their
        // own date and source.
        const QDateTime date = VocabularyMeta::fallbackDate(Vocabulary::fileURL(dataRoot()));
        VocabularyMeta::Table table = vocabularyMeta_;
        for (const QString& key : std::as_const(missing))
            table.insert(key, VocabularyMeta{date, VocabularySource::legacy});
        setVocabularyMeta(table);
    }
    QStringList replacements;
    for (const ReplacementRule& rule : replacementRules_)
        replacements.append(rule.replacement);
    addVocabulary(replacements, VocabularySource::rule);
}

// The keys must already be lower-case, since they are compared as given with the lower-cased
// terms, the metadata keys and the rule ids.
void AppModel::removeVocabulary(const QSet<QString>& keys)
{
    VocabularyMeta::Table table = vocabularyMeta_;
    for (const QString& key : keys)
        table.remove(key);
    if (table != vocabularyMeta_) {
        emit willChange();
        vocabularyMeta_ = std::move(table);
        emit vocabularyMetaChanged();
    }
    QStringList kept;
    for (const QString& term : vocabulary_)
        if (!keys.contains(term.toLower()))
            kept.append(term);
    setVocabulary(kept);
    std::vector<ReplacementRule> rules;
    for (const ReplacementRule& rule : replacementRules_)
        if (!keys.contains(rule.id()))
            rules.push_back(rule);
    // Setting the rules refreshes all outputs and reloads the sessions, so it is skipped when no
    // rule was removed.
    if (rules != replacementRules_)
        setReplacementRules(rules);
}

// The id is the lower-cased form of the term being edited. A refused spelling or an unknown id
// returns false before anything has changed.
bool AppModel::updateWord(const QString& id, const QString& term, const QStringList& wrongs)
{
    const QString spelled = Vocabulary::cleaned(term);
    // The same rules as adding: a spelling the word file would split or drop is refused.
    if (!Vocabulary::isValidTerm(spelled))
        return false;
    const auto at = std::find_if(vocabulary_.begin(), vocabulary_.end(),
                                 [&](const QString& t) { return t.toLower() == id; });
    if (at == vocabulary_.end())
        return false;
    const qsizetype index = at - vocabulary_.begin();
    const QString key = spelled.toLower();
    QStringList list = vocabulary_;
    // Renaming onto another existing word merges the two: with "KDE" and "Qt", changing id "kde"
    // to "QT" removes "KDE" and leaves "Qt" as it was spelled. A change of case alone keeps the
    // key, so the term is replaced in place.
    const bool merges = key != id && std::any_of(list.begin(), list.end(), [&](const QString& t) {
        return t.toLower() == key;
    });
    if (merges)
        list.removeAt(index);
    else
        list[index] = spelled;
    if (key != id) {
        VocabularyMeta::Table table = vocabularyMeta_;
        // The date and source move along to the new key, unless the word merged into has its own.
        if (!table.contains(key) && table.contains(id))
            table.insert(key, table.value(id));
        table.remove(id);
        // This must precede setVocabulary(), which saves the table and drops keys that are not in
        // the new list.
        emit willChange();
        vocabularyMeta_ = std::move(table);
        emit vocabularyMetaChanged();
    }
    setVocabulary(list);

    // The word's rule is taken out and built again from the given wrong spellings, so the caller
    // passes the full list, not just additions.
    std::vector<ReplacementRule> rules = ReplacementRules::removing(id, replacementRules_);
    QStringList spellings;
    // Blank or refused spellings are skipped silently; the word itself is still saved and the
    // result stays true.
    for (const QString& w : wrongs)
        if (const QString s = trimSpacesAndTabs(w); !s.isEmpty() && !Vocabulary::spellingRefusal(s))
            spellings.append(s);
    if (!spellings.isEmpty())
        rules = ReplacementRules::adding(spellings.join(u"、"_s), spelled, rules);
    if (rules != replacementRules_)
        setReplacementRules(rules);
    return true;
}

std::vector<VocabularyItem> AppModel::vocabularyItems() const
{
    return VocabularyBook::items(vocabulary_, vocabularyMeta_, replacementRules_,
                                 VocabularyMeta::fallbackDate(Vocabulary::fileURL(dataRoot())));
}

// Collects the texts and settings first, then compares them in the background.
QCoro::Task<AppModel::VocabularyInsights> AppModel::vocabularyInsights()
{
    struct Record {
        QString title;
        QStringList terms;
        QString raw;
        QString proofread;
    };
    const auto joined = [](const std::vector<TranscriptParagraph>& paragraphs) {
        QStringList texts;
        for (const TranscriptParagraph& p : paragraphs)
            texts.append(p.text);
        return texts.join(u'\n');
    };
    std::vector<Record> records;
    for (const SessionMeta& meta : sessions_) {
        const auto cleaned = store_.cleaned(meta.id);
        // Sessions without a stored cleaned result contribute nothing to either outcome.
        if (!cleaned)
            continue;
        const auto transcript = this->transcript(meta.id);
        records.push_back({meta.title, cleaned->terms, joined(transcript->raw),
                           transcript->cleaned ? joined(*transcript->cleaned) : QString()});
    }
    // The worker gets copies and no pointer to the model, so edits made meanwhile cannot race with
    // it.
    const QStringList vocabulary = vocabulary_;
    const std::vector<ReplacementRule> rules = replacementRules_;
    const QStringList ignoredList = Settings::standard().stringList(ignoredKey);
    const QSet<QString> ignored(ignoredList.begin(), ignoredList.end());

    auto work = inBackground([records = std::move(records), vocabulary, rules, ignored] {
        std::vector<VocabularyBook::Candidate> candidates;
        for (const Record& r : records)
            if (!r.terms.isEmpty())
                for (const QString& term : VocabularyBook::misheard(r.terms, r.raw, r.proofread))
                    candidates.push_back({term, r.title});
        QSet<QString> misheard, heard;
        for (const Record& r : records) {
            const VocabularyBook::Hearing h = VocabularyBook::hearing(vocabulary, r.raw, r.proofread);
            for (const QString& t : h.misheard)
                misheard.insert(t.toLower());
            for (const QString& t : h.heardRight)
                heard.insert(t.toLower());
        }
        // A word misheard in one recording does not count as heard right, even if another
        // recording has it right: heard "qt" and "kde" minus misheard "qt" leaves "kde".
        return VocabularyInsights{VocabularyBook::suggestions(candidates, vocabulary, rules, ignored, 40),
                                  heard.subtract(misheard)};
    });
    co_return co_await std::move(work);
}

void AppModel::ignoreSuggestions(const QStringList& terms)
{
    const QStringList stored = Settings::standard().stringList(ignoredKey);
    QSet<QString> set(stored.begin(), stored.end());
    for (const QString& term : terms)
        set.insert(term.toLower());
    QStringList sorted(set.begin(), set.end());
    // A QSet has no fixed order, so sorting keeps the stored list stable. Stored "kde" plus "Qt"
    // and "KDE" becomes "kde", "qt".
    std::sort(sorted.begin(), sorted.end());
    Settings::standard().set(ignoredKey, QJsonArray::fromStringList(sorted));
    emit willChange();
}
