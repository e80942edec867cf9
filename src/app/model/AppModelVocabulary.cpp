// The vocabulary and the replacement rules as the model publishes and stores them.

#include "app/model/AppModel.h"
#include "app/model/Vocabulary.h"

#include <QSet>

void AppModel::assignReplacementRules(const std::vector<ReplacementRule>& rules)
{
    emit willChange();
    replacementRules_ = rules;
    ++rulesVersion_;  // every cached transcript is built again with these rules
    emit replacementRulesChanged(replacementRules_);
}

void AppModel::setReplacementRules(const std::vector<ReplacementRule>& rules)
{
    assignReplacementRules(rules);
    ReplacementRules::save(replacementRules_, ReplacementRules::fileURL(dataRoot()));
    refreshAllOutputs();
    reloadSessions();
    raiseRevision();
}

void AppModel::setVocabularyMeta(const VocabularyMeta::Table& table)
{
    publish(vocabularyMeta_, table, &AppModel::vocabularyMetaChanged);
    VocabularyMeta::save(vocabularyMeta_, VocabularyMeta::fileURL(dataRoot()));
}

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
    setVocabularyMeta(kept);
}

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
    emit willChange();
    vocabularyMeta_ = std::move(table);
    emit vocabularyMetaChanged();
    setVocabulary(merged);
    return int(merged.size() - before);
}

void AppModel::syncVocabularyMeta()
{
    QStringList missing;
    for (const QString& term : vocabulary_)
        if (!vocabularyMeta_.contains(term.toLower()))
            missing.append(term.toLower());
    if (!missing.isEmpty()) {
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
