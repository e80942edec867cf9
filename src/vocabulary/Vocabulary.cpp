/*
 * Puts every way into the term list through one gate: parse() and load() hand their pieces to
 * merge(), which cleans, checks and de-duplicates them and caps the result. load() cuts the file
 * as bytes, then compares what it saw with what merge() kept to decide whether a backup is due.
 * save() joins with line feeds; since refusal() bans the characters load() cuts at, each valid
 * term reads back as one term.
 */
#include "vocabulary/Vocabulary.h"

#include "vocabulary/UnreadBackup.h"

#include "base/AtomicFile.h"
#include "base/Graphemes.h"
#include "base/TextLines.h"
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Vocabulary {

QString fileURL() { return fileURL(AppPaths::root()); }

QString fileURL(const QString& dataRoot) { return dataRoot + u"/vocabulary.txt"_s; }

QStringList parse(const QString& text)
{
    static const QRegularExpression separators(u"[\\n,，、;；]"_s);
    return merge({}, text.split(separators, Qt::SkipEmptyParts));
}

namespace {

bool hasLineBreak(const QString& s) { return std::any_of(s.begin(), s.end(), isLineBreak); }

// A high surrogate without its low one, or a low one alone: no UTF-8 form ("?" once written).
bool hasBrokenUtf16(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A complete pair is stepped over as a whole, so any surrogate that reaches the second
        // test stands alone.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return true;
    }
    return false;
}

}  // namespace

QString cleaned(const QString& term)
{
    qsizetype begin = 0, end = term.size();
    // U+FEFF is named separately because isSpace() does not count it. Spaces inside a term stay,
    // and a term of nothing but blanks becomes empty, which refusal() then rejects.
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
    while (begin < end && blank(term[begin]))
        ++begin;
    while (end > begin && blank(term[end - 1]))
        --end;
    return term.mid(begin, end - begin);
}

std::optional<QString> refusal(const QString& term)
{
    // The checks run in this order and the first that fails supplies the message, so a term with
    // several faults reports one at a time.
    static const QRegularExpression separators(u"[,，、;；]"_s);
    if (term.isEmpty())
        return QCoreApplication::translate("Vocabulary", "正确写法不能是空的。");
    if (term.contains(u'@'))
        return QCoreApplication::translate("Vocabulary", "正确写法里不能有「@」。");
    if (hasLineBreak(term) || term.contains(u'\t'))
        return QCoreApplication::translate("Vocabulary", "正确写法里不能有换行或 Tab。");
    if (term.contains(separators))
        return QCoreApplication::translate("Vocabulary", "正确写法里不能有逗号、顿号或分号：词库在这些地方把词分开。");
    if (hasBrokenUtf16(term))
        return QCoreApplication::translate("Vocabulary", "正确写法里有存不下来的字符。");
    if (Graphemes::count(term) > maxTermLength)
        return QCoreApplication::translate("Vocabulary", "正确写法最多 40 个字。");
    return std::nullopt;
}

std::optional<QString> spellingRefusal(const QString& spelling)
{
    if (spelling.contains(u'|'))
        return QCoreApplication::translate("Vocabulary", "认错的写法里不能有「|」：导入词表时会在这里分开。");
    if (hasLineBreak(spelling))
        return QCoreApplication::translate("Vocabulary", "认错的写法里不能有换行。");
    if (hasBrokenUtf16(spelling))
        return QCoreApplication::translate("Vocabulary", "认错的写法里有存不下来的字符。");
    return std::nullopt;
}

// `current` goes first, so its spelling wins: "Qt" merged with "QT" and "GUI" gives "Qt", "GUI".
// With an empty `current` this is simply the cleaning pass for one list.
QStringList merge(const QStringList& current, const QStringList& added)
{
    QStringList out;
    QSet<QString> keys;
    for (const QStringList* list : {&current, &added}) {
        for (const QString& raw : *list) {
            const QString term = cleaned(raw);
            if (!isValidTerm(term))
                continue;
            const QString key = term.toLower();
            if (keys.contains(key))
                continue;
            keys.insert(key);
            out.append(term);
        }
    }
    // Cut only at the end, so terms past the limit are lost from the tail, where the added ones
    // are.
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

QStringList load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Cut the bytes first, so that a part that is not UTF-8 loses only itself.
    static const QByteArray wide[] = {"\xEF\xBC\x8C", "\xE3\x80\x81", "\xEF\xBC\x9B"};  // ，、；
    QStringList parts;
    bool lost = false;
    qsizetype start = 0;
    // Decodes the bytes from `start` up to `end`. The decoder is new and stateless for each part,
    // so an error, including a sequence broken off at the end, does not reach the next part. Empty
    // parts are passed on; merge() drops them.
    const auto cut = [&](qsizetype end) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString part = utf8(bytes.mid(start, end - start));
        if (utf8.hasError())
            lost = true;
        else
            parts.append(part);
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const char c = bytes[i];
        qsizetype width = (c == '\n' || c == ',' || c == ';') ? 1 : 0;
        for (const QByteArray& w : wide)
            if (!width && QByteArrayView(bytes).sliced(i).startsWith(w))
                width = w.size();
        if (width) {
            cut(i);
            i += width;
            start = i;
        } else {
            ++i;
        }
    }
    // The last part has no separator after it.
    cut(bytes.size());
    const QStringList terms = merge({}, parts);
    // A term the list rules drop on reading would be gone after the next save.
    QSet<QString> keys;
    // Counts the distinct terms the file held. Rejected ones get a line feed in front, which no
    // valid term contains, so they cannot share a key with one. "Qt,qt" gives one key and one
    // term, so no backup; "Qt,a@b" gives two keys but one term, so the file is kept. 501 valid
    // terms against the 500 returned do the same.
    for (const QString& part : std::as_const(parts))
        if (const QString term = cleaned(part); !term.isEmpty())
            keys.insert(isValidTerm(term) ? term.toLower() : u'\n' + term);
    if (lost || keys.size() > terms.size())
        UnreadBackup::keep(path);
    return terms;
}

void save(const QStringList& terms, const QString& path)
{
    try {
        // The folder may not exist before the first save.
        QDir().mkpath(QFileInfo(path).absolutePath());
        AtomicFile::write(path, terms.join(u'\n').toUtf8());
    } catch (const std::exception&) {
        // The list in memory still holds for this run.
    }
}

}  // namespace Vocabulary
