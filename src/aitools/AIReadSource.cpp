#include "aitools/AIReadSource.h"

#include "library/Replace.h"
#include "library/ReplacementRuleFile.h"
#include "library/SessionStore.h"
#include "library/TranscriptEdits.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

StoreAIReadSource::StoreAIReadSource(const SessionStore& store, QObject* parent)
    : AIReadSource(parent), store_(store)
{
}

QString StoreAIReadSource::libraryRoot() const { return QFileInfo(store_.root()).absolutePath(); }

std::vector<SessionMeta> StoreAIReadSource::sessions() const { return store_.all(); }

std::vector<TranscriptParagraph> StoreAIReadSource::readableParagraphs(const QString& id) const
{
    std::vector<TranscriptParagraph> paragraphs = Transcript::paragraphs(store_.transcript(id));
    if (const auto cleaned = store_.cleaned(id))
        paragraphs = CleanupState::apply(paragraphs, *cleaned);
    const std::vector<ReplacementRule> rules = ReplacementRules::load(ReplacementRules::fileURL(libraryRoot()));
    for (const ReplacementRule& rule : rules) {
        // One pass a rule over all its spellings, so a replacement is never searched again.
        const QString find = rule.find.join(u'\n');
        for (TranscriptParagraph& p : paragraphs)
            p.text = Replace::apply(find, rule.replacement, p.text);
    }
    return Transcript::applyEdits(paragraphs, store_.edits(id));
}

std::optional<SpeakerFile> StoreAIReadSource::speakerFile(const QString& id) const { return store_.speakers(id); }
