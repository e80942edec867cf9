#include "ui/vocabulary/VocabularyPane.h"

#include "vocabulary/TypelessDictionary.h"
#include "vocabulary/VocabularyBook.h"
#include "vocabulary/WordListFile.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "core/L10n.h"

using namespace Qt::StringLiterals;

VocabularyPane::VocabularyPane(AppModel& model, QObject* parent) : QObject(parent), model_(model) {}

bool VocabularyPane::typelessAvailable() const { return TypelessDictionary::isAvailable(); }

QString VocabularyPane::importMessage() const
{
    return tr("第一列是词；第二列（可选）是常被认错成的写法，多个用顿号或分号隔开");
}

QStringList VocabularyPane::importExtensions() const { return WordListFile::extensions; }

QString VocabularyPane::exportName(bool csv) const
{
    return tr("Orlatch 词库") + (csv ? u".csv"_s : u".txt"_s);
}

QString VocabularyPane::fullNotice() const
{
    return tr("词库已满（最多 %1 个），先删掉一些不常用的词再加。").arg(VocabularyBook::limit);
}

void VocabularyPane::setNotice(const QString& text)
{
    notice_ = text;
    emit noticeChanged();
}

void VocabularyPane::reportAdded(int count)
{
    if (count > 0)
        setNotice(tr("新加了 %1 个词").arg(count));
    else if (model_.vocabulary().size() < VocabularyBook::limit)
        setNotice(tr("没有新词，都已经在词库里了"));
    else
        setNotice(fullNotice());
}

void VocabularyPane::importFile(const QString& path)
{
    std::vector<WordListFile::Entry> entries;
    try {
        entries = WordListFile::read(path);
    } catch (const WordListFile::Failure& failure) {
        if (failure.kind() == WordListFile::Failure::Kind::overLimit)
            setNotice(tr("读不了这个文件：%1").arg(failure.userText()));
        else
            setNotice(tr("读不了这个文件：请确认它是文本、Markdown、CSV 或 Excel（.xlsx）文件"));
        return;
    }
    if (entries.empty()) {
        setNotice(tr("这个文件里没找到词：每行一个词，或把词放在表格的第一列"));
        return;
    }
    QStringList terms;
    for (const WordListFile::Entry& e : entries)
        terms.append(e.term);
    const int added = model_.addVocabulary(terms, VocabularySource::file);
    for (const WordListFile::Entry& e : entries) {
        if (e.wrongs.isEmpty())
            continue;
        const QString id = e.term.toLower();
        QStringList wrongs;
        for (const VocabularyItem& item : model_.vocabularyItems())
            if (item.id() == id)
                wrongs = item.wrongs;
        const QStringList existing = wrongs;
        for (const QString& w : e.wrongs)
            if (std::none_of(existing.begin(), existing.end(),
                             [&](const QString& x) { return x.toLower() == w.toLower(); }))
                wrongs.append(w);
        model_.updateWord(id, e.term, wrongs);
    }
    reportAdded(added);
}

void VocabularyPane::importTypeless() { importTypeless(TypelessDictionary::defaultURL()); }

void VocabularyPane::importTypeless(const QString& folder)
{
    const auto words = TypelessDictionary::read(folder);
    if (words.empty()) {
        setNotice(tr("没读到 Typeless 的词典：请先在 Typeless 里打开一次「词典」页面，再回来导入"));
        return;
    }
    QStringList terms;
    for (const TypelessDictionary::Word& w : words)
        terms.append(w.term);
    reportAdded(model_.addVocabulary(terms, VocabularySource::typeless));
}

void VocabularyPane::exportList(const QString& path, bool csv)
{
    const auto items = VocabularyBook::sorted(model_.vocabularyItems(), VocabularyBook::Sort::alphabet);
    const QString text = csv ? WordListFile::csv(items, L10n::isEnglish()) : VocabularyBook::plainText(items);
    try {
        AtomicFile::write(path, text.toUtf8());
    } catch (const FileError& error) {
        setNotice(tr("没能导出：") + error.reason());  // the system's own words
        return;
    }
    const int n = int(model_.vocabularyItems().size());
    setNotice(csv ? tr("已导出 %1 个词：第一列是词，第二列是常被认错成的写法，改完可以再导入").arg(n)
                  : tr("已导出 %1 个词：每行一个词，认错的写法在 Tab 后面，可以再导入").arg(n));
}
