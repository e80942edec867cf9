/*
 * Converts term metadata to and from a JSON file and gives each source its two texts, a stored
 * name and a label for display. load and save are mirror images joined by fromRawValue and
 * rawValue, so a stored name must mean the same to both. Neither reports trouble to the caller:
 * load returns the entries it could read, and save swallows write errors.
 */
#include "vocabulary/VocabularyMeta.h"

#include "vocabulary/UnreadBackup.h"

#include "base/AtomicFile.h"
#include "base/Json.h"
#include "base/JsonReader.h"
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace VocabularySources {

// These strings are what save puts in the file, so changing one makes load drop entries already
// stored under it. The text from label() follows the translation and must not be stored in their
// place.
QString rawValue(VocabularySource source)
{
    switch (source) {
    case VocabularySource::legacy: return u"legacy"_s;
    case VocabularySource::manual: return u"manual"_s;
    case VocabularySource::starter: return u"starter"_s;
    case VocabularySource::typeless: return u"typeless"_s;
    case VocabularySource::replace: return u"replace"_s;
    case VocabularySource::report: return u"report"_s;
    case VocabularySource::suggestion: return u"suggestion"_s;
    case VocabularySource::rule: return u"rule"_s;
    case VocabularySource::file: return u"file"_s;
    }
    return {};
}

// Searches allCases for the name rawValue gives, case-sensitively. A source left out of that array
// could be saved but would be dropped on the next load.
std::optional<VocabularySource> fromRawValue(const QString& raw)
{
    for (const VocabularySource source : allCases)
        if (rawValue(source) == raw)
            return source;
    return std::nullopt;
}

}  // namespace VocabularySources

QString VocabularyMeta::fileURL() { return fileURL(AppPaths::root()); }

QString VocabularyMeta::fileURL(const QString& dataRoot) { return dataRoot + u"/vocabulary-meta.json"_s; }

VocabularyMeta::Table VocabularyMeta::load(const QString& path)
{
    QFile file(path);
    // A file that is absent or cannot be opened gives an empty table and no backup.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Table table;
    // Set by a decode error in one entry, by an unknown source name, or by a decode error in the
    // whole text. The caller is told of none of these and sees only a smaller table.
    bool lost = false;
    try {
        const QJsonObject object = Json::parseObject(file.readAll());
        for (auto it = object.begin(); it != object.end(); ++it) {
            try {
                const Json::Reader r(Json::readObject(it.value(), it.key()));
                const QDateTime added = r.date(u"added"_s);
                const auto source = VocabularySources::fromRawValue(r.string(u"source"_s));
                if (source)
                    table.insert(it.key(), VocabularyMeta{added, *source});
                else
                    lost = true;
            } catch (const Json::DecodeError&) {
                lost = true;
            }
        }
    } catch (const Json::DecodeError&) {
        lost = true;
    }
    if (lost)
        UnreadBackup::keep(path);
    return table;
}

void VocabularyMeta::save(const Table& table, const QString& path)
{
    Json::Object object;
    // Keys go out as the table holds them; nothing here lower-cases them.
    for (auto it = table.begin(); it != table.end(); ++it)
        object.push_back({it.key(), Json::Object{{u"added"_s, Json::isoDate(it->added)},
                                                 {u"source"_s, VocabularySources::rawValue(it->source)}}});
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        AtomicFile::write(path, Json::write(object, {.pretty = true, .keys = Json::Keys::sorted}));
    } catch (const std::exception&) {
        // The table in memory still holds for this run.
    }
}

QDateTime VocabularyMeta::fallbackDate(const QString& vocabularyPath)
{
    const QFileInfo info(vocabularyPath);
    // An existing file may still have no valid modification time, so the date itself is tested
    // too.
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    return modified.isValid() ? modified : QDateTime::currentDateTime();
}

QString VocabularySources::label(VocabularySource source)
{
    switch (source) {
    case VocabularySource::legacy: return QCoreApplication::translate("VocabularySource", "早期添加");
    case VocabularySource::manual: return QCoreApplication::translate("VocabularySource", "手动");
    case VocabularySource::starter: return QCoreApplication::translate("VocabularySource", "出海常用词");
    case VocabularySource::typeless: return u"Typeless"_s;
    case VocabularySource::replace: return QCoreApplication::translate("VocabularySource", "批量替换");
    case VocabularySource::report: return QCoreApplication::translate("VocabularySource", "报告纠错");
    case VocabularySource::suggestion: return QCoreApplication::translate("VocabularySource", "校对建议");
    case VocabularySource::rule: return QCoreApplication::translate("VocabularySource", "替换规则");
    case VocabularySource::file: return QCoreApplication::translate("VocabularySource", "文件导入");
    }
    return {};
}
