/*
 * Reads, cleans and writes the user's term list. load() decodes the file and hands the text to
 * parse(), which splits it and calls merge() with an empty current list, so stored text obeys the
 * same limits as newly added terms. save() writes the terms as given and leaves the cleaning to
 * the next load().
 */
#include "app/model/Vocabulary.h"

#include "base/AtomicFile.h"
#include "base/Graphemes.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace Vocabulary {

QString fileURL() { return fileURL(AppPaths::root()); }

QString fileURL(const QString& dataRoot) { return dataRoot + u"/vocabulary.txt"_s; }

QStringList parse(const QString& text)
{
    static const QRegularExpression separators(u"[\\n,，、;；]"_s);
    return merge({}, text.split(separators, Qt::SkipEmptyParts));
}

QStringList merge(const QStringList& current, const QStringList& added)
{
    QStringList out;
    QSet<QString> keys;
    for (const QStringList* list : {&current, &added}) {
        for (const QString& raw : *list) {
            const QString term = raw.trimmed();
            if (term.isEmpty() || term.contains(u'@') || Graphemes::count(term) > maxTermLength)
                continue;
            // The key is used only for comparing; the term keeps its own case, so "Qt" followed by
            // "QT" leaves "Qt".
            const QString key = term.toLower();
            if (keys.contains(key))
                continue;
            keys.insert(key);
            out.append(term);
        }
    }
    // Cutting at the end favours `current` over `added`: with 499 kept terms and 3 new ones, only
    // the first new one gets in.
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

QStringList load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(file.readAll());
    // The error state is known only after decoding, so it is tested here; invalid UTF-8 gives no
    // terms rather than damaged ones.
    if (utf8.hasError())
        return {};
    return parse(text);
}

void save(const QStringList& terms, const QString& path)
{
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        AtomicFile::write(path, terms.join(u'\n').toUtf8());
    } catch (const std::exception&) {
        // The list in memory still holds for this run.
    }
}

}  // namespace Vocabulary
