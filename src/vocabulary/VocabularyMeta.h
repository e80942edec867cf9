#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// Where a vocabulary term came from.
enum class VocabularySource { legacy, manual, starter, typeless, replace, report, suggestion, rule, file };

namespace VocabularySources {

inline constexpr std::array<VocabularySource, 9> allCases = {
    VocabularySource::legacy,  VocabularySource::manual,     VocabularySource::starter,
    VocabularySource::typeless, VocabularySource::replace,   VocabularySource::report,
    VocabularySource::suggestion, VocabularySource::rule,    VocabularySource::file,
};

QString rawValue(VocabularySource source);  // the case's name
std::optional<VocabularySource> fromRawValue(const QString& raw);
QString label(VocabularySource source);  // shown in a word row's source column

}  // namespace VocabularySources

// When and from where a term was added, kept per lower-cased term in
// vocabulary-meta.json at the data root.
struct VocabularyMeta {
    QDateTime added;
    VocabularySource source = VocabularySource::legacy;

    bool operator==(const VocabularyMeta&) const = default;

    using Table = QMap<QString, VocabularyMeta>;

    static QString fileURL();  // in the data root as it is now
    static QString fileURL(const QString& dataRoot);

    // {"<term>": {"added": ISO-8601, "source": name}}. A bad entry loses only itself,
    // and the file is then kept in a backup (UnreadBackup) before a save rewrites it.
    static Table load(const QString& path);
    // Pretty-printed with sorted keys, replaced atomically; failures are ignored.
    static void save(const Table& table, const QString& path);

    // The time a term without metadata counts as added: vocabulary.txt's modification time, else now.
    static QDateTime fallbackDate(const QString& vocabularyPath);
};
