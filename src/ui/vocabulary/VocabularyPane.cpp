/*
 * Turns the model's signals and the user's actions into what the page shows. Model signals land in
 * modelChanged(), which rebuilds the rows, checks for issues and, when the terms differ, starts an
 * insights run that finishes later and refreshes the rows again. Actions either alter view state
 * here or call the model, whose signals bring the result back the same way. Words are looked up
 * and selected by id, the lower-cased term. Sheets and the notice have signals of their own, apart
 * from changed().
 */
#include "ui/vocabulary/VocabularyPane.h"

#include "ui/vocabulary/WordRow.h"
#include "vocabulary/AppearanceText.h"
#include "vocabulary/MacDictionary.h"
#include "vocabulary/TypelessDictionary.h"
#include "vocabulary/VocabularyBook.h"
#include "vocabulary/WordListFile.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/Paths.h"
#include "core/AppLog.h"
#include "core/L10n.h"

#include <QDir>
#include <QVariantMap>

using namespace Qt::StringLiterals;

VocabularyPane::VocabularyPane(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    // The signals share one slot, so an operation that announces itself through several of them
    // runs it several times; the keys kept for issues and insights stop the costly parts from
    // being repeated.
    connect(&model_, &AppModel::vocabularyChanged, this, &VocabularyPane::modelChanged);
    connect(&model_, &AppModel::vocabularyMetaChanged, this, &VocabularyPane::modelChanged);
    connect(&model_, &AppModel::replacementRulesChanged, this, &VocabularyPane::modelChanged);
    modelChanged();  // both refreshes start as the page is shown
}

VocabularyPane::~VocabularyPane()
{
    *alive_ = false;
    // The sheets go here while the members still exist. Left to the QObject base they would
    // outlive them, and their callbacks hold this pane.
    delete editor_;
    delete paste_;
}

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

QUrl VocabularyPane::exportSuggestion(bool csv) const
{
    return QUrl::fromLocalFile(QDir(Paths::saveFolder()).filePath(exportName(csv)));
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

void VocabularyPane::clearNotice()
{
    notice_.reset();
    emit noticeChanged();
}

// Call it after the model took the terms: a count of 0 is explained by the list's size at that
// moment, below the limit meaning all were known, at the limit meaning there was no room.
void VocabularyPane::reportAdded(int count)
{
    if (count > 0)
        setNotice(tr("新加了 %n 个词", nullptr, int(count)));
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
        // An over-limit failure shows its own text; the other kinds share one sentence that names
        // the accepted formats.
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
    // All terms go in first with one call, and the spellings follow word by word, since
    // updateWord() looks for a word by its id.
    const int added = model_.addVocabulary(terms, VocabularySource::file);
    for (const WordListFile::Entry& e : entries) {
        if (e.wrongs.isEmpty())
            continue;
        const QString id = e.term.toLower();
        QStringList wrongs;
        for (const VocabularyItem& item : model_.vocabularyItems())
            if (item.id() == id)
                wrongs = item.wrongs;
        // The file adds to a word's spellings and removes none. They are compared without case
        // against those the word had before this row: with "foo" listed, a row holding "Foo" and
        // "Bar" leaves "foo" and "Bar".
        const QStringList existing = wrongs;
        for (const QString& w : e.wrongs)
            if (std::none_of(existing.begin(), existing.end(),
                             [&](const QString& x) { return x.toLower() == w.toLower(); }))
                wrongs.append(w);
        model_.updateWord(id, e.term, wrongs);
    }
    reportAdded(added);
}

void VocabularyPane::importFileAt(const QUrl& url)
{
    if (url.isLocalFile())
        importFile(url.toLocalFile());
}

void VocabularyPane::exportListAt(const QUrl& url, bool csv)
{
    if (url.isLocalFile())
        exportList(url.toLocalFile(), csv);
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
    // Exports the whole list in alphabetical order, whatever search, filter or sort the page has
    // at the moment.
    const auto items = VocabularyBook::sorted(model_.vocabularyItems(), VocabularyBook::Sort::alphabet);
    const QString text = csv ? WordListFile::csv(items, L10n::isEnglish()) : VocabularyBook::plainText(items);
    try {
        AtomicFile::write(path, text.toUtf8());
    } catch (const FileError& error) {
        setNotice(tr("没能导出：") + error.reason());  // the system's own words
        return;
    }
    const int n = int(model_.vocabularyItems().size());
    setNotice(csv ? tr("已导出 %n 个词：第一列是词，第二列是常被认错成的写法，改完可以再导入", nullptr, int(n))
                  : tr("已导出 %n 个词：每行一个词，认错的写法在 Tab 后面，可以再导入", nullptr, int(n)));
}

// ---- The list

void VocabularyPane::modelChanged()
{
    rebuildRows();
    refreshIssues();
    // The key is unset until the first run, so the constructor's call starts one even for an empty
    // list.
    if (insightsKey_ != model_.vocabulary())  // a changed rule list alone does not rerun them
        startInsights();
    emit changed();
}

std::vector<VocabularyItem> VocabularyPane::visibleItems() const
{
    // heardRight_ comes from the last insights run that succeeded, so the filter works with an
    // empty or older set until runInsights() stores a new one and rebuilds the rows.
    return VocabularyBook::sorted(VocabularyBook::filter(model_.vocabularyItems(), query_, show_, heardRight_), sort_);
}

// The selection is passed on whole and not trimmed to the visible rows: a word picked before a
// search stays picked while hidden, and is counted and deleted with the rest.
void VocabularyPane::rebuildRows() { rows_.setItems(visibleItems(), selected_); }

void VocabularyPane::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    rebuildRows();
    emit changed();
}

void VocabularyPane::setShow(VocabularyBook::Show show)
{
    if (show == show_)
        return;
    show_ = show;
    rebuildRows();
    emit changed();
}

void VocabularyPane::setShowIndex(int index)
{
    // An index outside the enum is ignored. The check relies on unneeded being the last value of
    // Show, so a value added after it needs a new bound here.
    if (index >= 0 && index <= int(VocabularyBook::Show::unneeded))
        setShow(VocabularyBook::Show(index));
}

void VocabularyPane::setSort(VocabularyBook::Sort sort)
{
    if (sort == sort_)
        return;
    sort_ = sort;
    rebuildRows();
    emit changed();
}

void VocabularyPane::setSortIndex(int index)
{
    if (index >= 0 && index <= int(VocabularyBook::Sort::source))
        setSort(VocabularyBook::Sort(index));
}

// The labels follow the order of Show's values, because their positions are the indexes that
// setShowIndex() casts. sortLabels() and Sort are tied in the same way.
QStringList VocabularyPane::showLabels() const { return {tr("全部"), tr("带替换规则"), tr("只是词"), tr("可能不需要")}; }

QStringList VocabularyPane::sortLabels() const { return {tr("最近加入"), tr("按字母 / 拼音"), tr("按来源")}; }

QString VocabularyPane::termCountText() const
{
    return tr("%1 / %2 个词").arg(model_.vocabulary().size()).arg(VocabularyBook::limit);
}

// True from 20 free places down, a full list included.
bool VocabularyPane::nearLimit() const { return model_.vocabulary().size() >= VocabularyBook::limit - 20; }

QString VocabularyPane::ruleCountText() const
{
    const auto items = model_.vocabularyItems();
    const auto n = std::count_if(items.begin(), items.end(), [](const VocabularyItem& i) { return !i.wrongs.isEmpty(); });
    return tr("%1 个带替换规则").arg(n);
}

QString VocabularyPane::emptyText() const
{
    if (rows_.count() > 0)
        return {};
    return model_.vocabulary().isEmpty() ? tr("词库是空的，点右上角「加词」或「导入」。") : tr("没有匹配的词");
}

// ---- Selection and deletion

void VocabularyPane::toggle(const QString& id)
{
    // QSet::remove() returns false when the id was not there, which is the case where it has to be
    // inserted.
    if (!selected_.remove(id))
        selected_.insert(id);
    rows_.setSelected(selected_);
    emit changed();
}

void VocabularyPane::selectAllVisible()
{
    // Replaces the selection instead of adding to it, so words picked earlier but hidden by the
    // filter are let go.
    selected_.clear();
    for (const VocabularyItem& i : rows_.items())
        selected_.insert(i.id());
    rows_.setSelected(selected_);
    emit changed();
}

void VocabularyPane::clearSelection()
{
    selected_.clear();
    rows_.setSelected(selected_);
    emit changed();
}

bool VocabularyPane::cleanUpShown() const
{
    // Offered under the "unneeded" filter while nothing is selected; the first pick hides it.
    return show_ == VocabularyBook::Show::unneeded && selected_.isEmpty() && rows_.count() > 0;
}

QString VocabularyPane::cleanUpText() const { return tr("全部选中（%1）").arg(rows_.count()); }

QString VocabularyPane::deleteSelectedText() const { return tr("删除所选（%1）").arg(selected_.size()); }

void VocabularyPane::requestDelete()
{
    if (selected_.isEmpty())
        return;
    confirmDelete_ = true;
    emit changed();
}

void VocabularyPane::remove(const QString& id)
{
    selected_ = {id};  // whatever was selected before
    rows_.setSelected(selected_);
    confirmDelete_ = true;
    emit changed();
}

QString VocabularyPane::deleteTitle() const { return tr("删除选中的 %n 个词？", nullptr, int(selected_.size())); }

QString VocabularyPane::deleteMessage() const
{
    // Counts over the model's full list, since selected words may be hidden by the filter and
    // their rules go as well.
    const auto items = model_.vocabularyItems();
    const auto m = std::count_if(items.begin(), items.end(), [&](const VocabularyItem& i) {
        return selected_.contains(i.id()) && !i.wrongs.isEmpty();
    });
    if (m > 0)
        return tr("其中 %n 个词带着替换规则，规则会一起删掉，以后的录音不再自动改这些写法。", nullptr, int(m));
    return tr("以后校对时不再按这些词的写法改。");
}

void VocabularyPane::confirmDeletion()
{
    // A second confirmation finds the flag down and does nothing.
    if (!confirmDelete_)
        return;
    confirmDelete_ = false;
    // The ids are copied and the selection emptied before the model is called: its change signal
    // can lead back into rebuildRows(), which would otherwise mark rows with the ids being
    // deleted.
    const QSet<QString> keys = selected_;  // hidden rows included
    selected_.clear();
    model_.removeVocabulary(keys);
    rows_.setSelected(selected_);
    emit changed();
}

void VocabularyPane::cancelDeletion()
{
    // The selection stays. After remove() that means the one row it picked, not what was selected
    // before it.
    confirmDelete_ = false;
    emit changed();
}

// ---- Sheets

std::optional<VocabularyItem> VocabularyPane::item(const QString& id) const
{
    // Hands back a copy, so callers can go on using it after they change the model's list.
    for (const VocabularyItem& i : model_.vocabularyItems())
        if (i.id() == id)
            return i;
    return std::nullopt;
}

void VocabularyPane::openEditor(WordEditor* editor)
{
    // Closing first keeps a single sheet open. With another one up, sheetChanged() fires twice:
    // once with no sheet, then with the new one.
    closeSheet();
    editor_ = editor;
    connect(editor, &WordEditor::closed, this, &VocabularyPane::closeSheet);
    emit sheetChanged();
}

void VocabularyPane::closeSheet()
{
    if (!editor_ && !paste_)
        return;
    // Deleted later: the sheet may be closing from inside its own save.
    if (editor_)
        editor_->deleteLater();
    if (paste_)
        paste_->deleteLater();
    // Cleared at once although the objects live until the event loop deletes them, so the view
    // already reads null when sheetChanged() arrives.
    editor_.clear();
    paste_.clear();
    emit sheetChanged();
}

void VocabularyPane::openAdd()
{
    openEditor(new WordEditor(tr("加词"), {}, {},
                              [this](const QString& t, const QStringList& w) { return saveNew(t, w); }, this));
}

QString VocabularyPane::refusal(const QString& term, const QStringList& wrongs)
{
    // The term is checked in its cleaned form, the spellings as given. The first reason found is
    // returned, with the term's ahead of any spelling's.
    if (const auto why = Vocabulary::refusal(Vocabulary::cleaned(term)))
        return *why;
    for (const QString& w : wrongs)
        if (const auto why = Vocabulary::spellingRefusal(w))
            return *why;
    return {};
}

QString VocabularyPane::saveNew(const QString& typed, const QStringList& wrongs)
{
    // What the list would drop is said in the sheet, which stays open.
    if (const QString why = refusal(typed, wrongs); !why.isEmpty())
        return why;
    const QString term = Vocabulary::cleaned(typed);
    const int n = model_.addVocabulary({term}, VocabularySource::manual);
    if (!wrongs.isEmpty())
        model_.updateWord(term.toLower(), term, wrongs);
    const QString key = term.toLower();
    const QStringList& list = model_.vocabulary();
    const bool listed = std::any_of(list.begin(), list.end(), [&](const QString& t) { return t.toLower() == key; });
    // A count of 0 can mean a known word or a full list, so the list is searched as well. With the
    // list full, typing a listed word clears the notice, while a new word brings up the full
    // notice.
    if (n == 0 && !listed && list.size() >= VocabularyBook::limit)
        setNotice(fullNotice());
    else
        clearNotice();
    return {};
}

void VocabularyPane::openEdit(const QString& id)
{
    const auto found = item(id);
    if (!found)
        return;
    openEditor(new WordEditor(tr("编辑"), found->term, found->wrongs.join(u"、"_s),
                              [this, id](const QString& t, const QStringList& w) {
                                  // The id is captured from when the sheet opened, so the model
                                  // can still find the word after the user has changed the term
                                  // itself.
                                  if (QString why = refusal(t, w); !why.isEmpty())
                                      return why;
                                  model_.updateWord(id, t, w);
                                  return QString();
                              },
                              this));
}

void VocabularyPane::openPaste()
{
    closeSheet();
    // PasteWords::add() runs this callback before it emits closed(), so the notice is set first
    // and the sheet goes afterwards.
    paste_ = new PasteWords([this](const QStringList& terms) {
        reportAdded(model_.addVocabulary(terms, VocabularySource::manual));
    }, {}, this);
    connect(paste_, &PasteWords::closed, this, &VocabularyPane::closeSheet);
    emit sheetChanged();
}

void VocabularyPane::copyTerm(const QString& id)
{
    if (const auto found = item(id))
        WordRow::copy(found->term);
}

// ---- Suggestions

void VocabularyPane::startInsights()
{
    // Stored before the run begins, so model signals that arrive during it with the same terms do
    // not start another.
    insightsKey_ = model_.vocabulary();
    runInsights(++insightsGeneration_);
}

QCoro::Task<> VocabularyPane::runInsights(quint64 generation)
{
    // The coroutine holds its own share of the flag and can read it after the pane is gone. Each
    // check after the co_await must test *alive first, because insightsGeneration_ is a member.
    const std::shared_ptr<bool> alive = alive_;
    insightsRunning_ = true;
    AppModel::VocabularyInsights result;
    try {
        result = co_await model_.vocabularyInsights();
    } catch (const std::exception& e) {
        // A failure keeps the earlier suggestions. The key stays set too, so the next run waits
        // until the terms change.
        AppLog::error(u"vocabulary insights failed: "_s + QString::fromUtf8(e.what()));
        if (*alive && generation == insightsGeneration_)
            insightsRunning_ = false;
        co_return;
    }
    // A result for an older list never overwrites a newer one.
    if (!*alive || generation != insightsGeneration_)
        co_return;
    insightsRunning_ = false;
    suggestions_ = std::move(result.suggestions);
    heardRight_ = std::move(result.heardRight);
    rebuildRows();
    emit changed();
}

void VocabularyPane::setSuggestionsOpen(bool open)
{
    if (open == suggestionsOpen_)
        return;
    suggestionsOpen_ = open;
    emit changed();
}

QStringList VocabularyPane::suggestionTerms() const
{
    QStringList terms;
    for (const auto& s : suggestions_)
        terms.append(s.term);
    return terms;
}

QStringList VocabularyPane::pickedTerms() const
{
    QStringList terms;
    // With A, B and C in the box and C, A and an older X picked, this gives A, C, X. Several older
    // picks follow in the set's own order, which is unspecified.
    for (const auto& s : suggestions_)  // in the box's order; picks no longer shown still count
        if (picked_.contains(s.term))
            terms.append(s.term);
    for (const QString& t : picked_)
        if (!terms.contains(t))
            terms.append(t);
    return terms;
}

QString VocabularyPane::suggestionsTitle() const { return tr("建议加入（%1）").arg(suggestions_.size()); }

QString VocabularyPane::addPickedText() const
{
    return picked_.isEmpty() ? tr("加入所选") : tr("加入所选（%1）").arg(picked_.size());
}

QString VocabularyPane::pickAllText() const
{
    return qsizetype(picked_.size()) == qsizetype(suggestions_.size()) ? tr("全不选") : tr("全选");
}

QString VocabularyPane::suggestionHelp(const QString& term) const { return appearanceText(term, suggestions_); }

void VocabularyPane::togglePick(const QString& term)
{
    if (!picked_.remove(term))
        picked_.insert(term);
    emit changed();
}

void VocabularyPane::addPicked()
{
    if (picked_.isEmpty())
        return;
    // Taken before the picks are cleared, as the list is built from them. The suggestions stay
    // untouched here; new terms in the model start a fresh run through modelChanged().
    const QStringList terms = pickedTerms();
    picked_.clear();
    reportAdded(model_.addVocabulary(terms, VocabularySource::suggestion));
    emit changed();
}

void VocabularyPane::ignorePicked()
{
    if (picked_.isEmpty())
        return;
    model_.ignoreSuggestions(pickedTerms());
    // Taken out by hand, because a new run starts only when the terms change and ignoring adds
    // none. The picks are cleared afterwards, since this test reads them.
    std::erase_if(suggestions_, [&](const VocabularyBook::Suggestion& s) { return picked_.contains(s.term); });
    picked_.clear();
    emit changed();
}

void VocabularyPane::togglePickAll()
{
    if (qsizetype(picked_.size()) == qsizetype(suggestions_.size())) {
        picked_.clear();
    } else {
        // Emptied first, so picks left from an earlier set of suggestions do not survive a "select
        // all".
        picked_.clear();
        for (const auto& s : suggestions_)
            picked_.insert(s.term);
    }
    emit changed();
}

// ---- Issues

void VocabularyPane::refreshIssues()
{
    // Terms and rules together decide the issues, so a signal that changes neither ends here
    // without asking the dictionary about words again.
    IssueKey key{model_.vocabulary(), model_.replacementRules()};
    if (issueKey_ == key)
        return;
    issueKey_ = std::move(key);
    issues_ = VocabularyBook::issues(issueKey_->terms, issueKey_->rules, &MacDictionary::isDictionaryWord);
}

QString VocabularyPane::issueText(const VocabularyBook::Issue& issue) const
{
    if (const auto* w = std::get_if<VocabularyBook::WrongSpelling>(&issue))
        return tr("「%1」在词库里，但替换规则说它是「%2」的错误写法").arg(w->term, w->ruleTerm);
    if (const auto* d = std::get_if<VocabularyBook::NearDuplicate>(&issue)) {
        QStringList quoted;
        for (const QString& t : d->terms)
            quoted.append(u"「"_s + t + u"」"_s);
        return tr("写法几乎一样：%1").arg(quoted.join(u' '));
    }
    // The last kind is taken without a test, and std::get throws on any other, so a new kind of
    // issue needs its own branch above.
    const auto& c = std::get<VocabularyBook::CommonWord>(issue);
    return tr("规则把「%1」改成「%2」，但「%1」本身是常用词：所有录音里正常说的「%1」也会被改掉").arg(c.spelling, c.term);
}

QVariantList VocabularyPane::issueRows() const
{
    QVariantList rows;
    for (const auto& issue : issues_) {
        // A label's position is the action number resolveIssue() expects, so the two must change
        // together. For the near-duplicates "Foo Bar" and "FooBar", action 1 keeps "FooBar".
        QStringList actions;
        if (std::holds_alternative<VocabularyBook::WrongSpelling>(issue)) {
            actions = {tr("从词库删掉"), tr("它是对的")};
        } else if (const auto* d = std::get_if<VocabularyBook::NearDuplicate>(&issue)) {
            for (const QString& t : d->terms)
                actions.append(tr("只留「%1」").arg(t));
        } else {
            actions = {tr("去掉这条写法")};
        }
        rows.append(QVariantMap{{u"text"_s, issueText(issue)}, {u"actions"_s, actions}});
    }
    return rows;
}

QString VocabularyPane::issuesTitle() const { return tr("需要看一下（%1）").arg(issues_.size()); }

void VocabularyPane::resolveIssue(int index, int action)
{
    if (index < 0 || size_t(index) >= issues_.size())
        return;
    const VocabularyBook::Issue issue = issues_[size_t(index)];  // the fix refreshes the list
    if (const auto* w = std::get_if<VocabularyBook::WrongSpelling>(&issue)) {
        // Action 0 sides with the rule and drops the word from the list; action 1 sides with the
        // word and takes its spelling out of the rule.
        if (action == 0)
            model_.removeVocabulary({w->term.toLower()});
        else if (action == 1)
            removeWrong(w->term, w->ruleTerm);
    } else if (const auto* d = std::get_if<VocabularyBook::NearDuplicate>(&issue)) {
        if (action >= 0 && action < d->terms.size())
            keepOnly(d->terms[action], d->terms);
    } else if (action == 0) {
        const auto& c = std::get<VocabularyBook::CommonWord>(issue);
        removeWrong(c.spelling, c.term);
    }
}

void VocabularyPane::removeWrong(const QString& spelling, const QString& term)
{
    const auto found = item(term.toLower());
    if (!found)
        return;
    // The model gets the full list of spellings to keep, not the one to drop. Case is ignored:
    // removing "bar" from "foo" and "Bar" leaves "foo".
    QStringList kept;
    for (const QString& w : found->wrongs)
        if (w.compare(spelling, Qt::CaseInsensitive) != 0)
            kept.append(w);
    model_.updateWord(found->id(), found->term, kept);
}

void VocabularyPane::keepOnly(const QString& term, const QStringList& group)
{
    QSet<QString> others;
    for (const QString& t : group)
        if (t != term)
            others.insert(t.toLower());
    // Collected before the removal, because removed words take their spellings with them. The kept
    // word ends up with those of the whole group: "a" on one and "b" on the other become "a" and
    // "b".
    QStringList spellings;
    for (const VocabularyItem& i : model_.vocabularyItems())
        if (group.contains(i.term))
            spellings.append(i.wrongs);
    model_.removeVocabulary(others);
    model_.updateWord(term.toLower(), term, spellings);
}
