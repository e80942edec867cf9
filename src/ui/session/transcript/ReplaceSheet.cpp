/*
 * Holds the fields and switches of the replace sheet and carries out the replacement through the
 * model. Editing the find text recounts the matches, and the count decides the result line and
 * whether replacing is allowed. replaceAll() changes the recording first, then stores the rule or
 * the vocabulary term, then closes. A refusal by the model stops that chain at the first step.
 */
#include "ui/session/transcript/ReplaceSheet.h"

#include "app/model/AppModel.h"
#include "core/L10n.h"
#include "library/Replace.h"
#include "vocabulary/MacDictionary.h"

using namespace Qt::StringLiterals;

ReplaceSheet::ReplaceSheet(AppModel& model, QString id, QObject* parent)
    : QObject(parent), model_(model), id_(std::move(id)), wordCheck_(&MacDictionary::isDictionaryWord)
{
}

// Sets the members directly instead of through the setters, so listeners get one change signal
// with the whole state in place, and the open signal only after it.
void ReplaceSheet::present(const QString& seed)
{
    // A new sheet each time: both switches on, the fields empty, then the seed.
    find_.clear();
    replacement_.clear();
    remember_ = true;
    addToVocabulary_ = true;
    error_.clear();
    find_ = seed;
    recount();
    open_ = true;
    emit changed();
    emit openChanged();
}

void ReplaceSheet::setFind(const QString& find)
{
    if (find == find_)
        return;
    find_ = find;
    error_.clear();
    recount();
    emit changed();
}

void ReplaceSheet::setReplacement(const QString& replacement)
{
    if (replacement == replacement_)
        return;
    replacement_ = replacement;
    error_.clear();
    emit changed();
}

void ReplaceSheet::setRemember(bool on)
{
    if (on == remember_)
        return;
    remember_ = on;
    emit changed();
}

void ReplaceSheet::setAddToVocabulary(bool on)
{
    if (on == addToVocabulary_)
        return;
    addToVocabulary_ = on;
    emit changed();
}

// An empty find text counts as zero without asking the model. The number is as fresh as the last
// edit of the find field or the last present().
void ReplaceSheet::recount() { count_ = find_.isEmpty() ? 0 : model_.matchCount(find_, id_); }

QString ReplaceSheet::rememberText() const
{
    const QString word = replacement_.isEmpty() ? tr("正确写法") : replacement_;
    return tr("以后所有录音都自动这样改，并把「%1」加进词库（可在左侧「词库」里改或删）").arg(word);
}

QString ReplaceSheet::vocabularyText() const
{
    const QString word = replacement_.isEmpty() ? tr("正确写法") : replacement_;
    return tr("只把「%1」加进词库，以后校对时按它改").arg(word);
}

QString ReplaceSheet::warning() const
{
    // Only a kept rule reaches later recordings, so with the switch off there is nothing to warn
    // about.
    if (!remember_)
        return {};
    QStringList words;
    // Each writing is checked on its own, so of two typed writings only the one that is a
    // dictionary word is named.
    for (const QString& v : Replace::variants(find_))
        if (wordCheck_ && wordCheck_(v))
            words.append(v);
    if (words.isEmpty())
        return {};
    QString list;
    if (L10n::isEnglish()) {
        QStringList quoted;
        for (const QString& w : words)
            quoted.append(u"“"_s + w + u"”"_s);
        list = quoted.join(u", "_s);
    } else {
        for (const QString& w : words)
            list += u"「"_s + w + u"」"_s;
    }
    return tr("注意：%1 本身是常用词，以后所有录音里正常说的也会被改掉。只想改这一条录音，就关掉上面的开关。").arg(list);
}

QString ReplaceSheet::result() const
{
    if (find_.isEmpty())
        return u" "_s;  // the line keeps its height
    if (count_ > 0)
        return tr("找到 %1 处（英文不分大小写）").arg(count_);
    return tr("没有找到「%1」").arg(find_);
}

bool ReplaceSheet::canReplace() const
{
    // An empty replacement is allowed if the find text is not empty; replaceAll() then stores
    // neither a rule nor a term.
    return !Replace::variants(find_).isEmpty() && count_ > 0 && find_ != replacement_;
}

void ReplaceSheet::replaceAll()
{
    if (!canReplace())
        return;
    QString t = replacement_;
    // Spaces and tabs only: a line break typed on purpose stays.
    qsizetype a = 0;
    // b is one past the last character kept. For a tab, a word of one character, a space and a
    // line break, a becomes 1 and b stays 4, because the break stops the second loop; the space
    // before it is kept too.
    qsizetype b = t.size();
    while (a < b && (t[a] == u' ' || t[a] == u'\t'))
        ++a;
    while (b > a && (t[b - 1] == u' ' || t[b - 1] == u'\t'))
        --b;
    t = t.mid(a, b - a);
    // Refused: the sheet stays open with the reason, and nothing is kept for other recordings.
    if (const auto refused = model_.replaceEverywhere(find_, t, id_)) {
        error_ = *refused;
        emit changed();
        return;
    }
    // The second switch counts only while the first is off; with both on, just the rule call is
    // made.
    if (remember_ && !t.isEmpty())
        model_.addReplacementRule(find_, t);
    else if (!remember_ && addToVocabulary_ && !t.isEmpty())
        model_.addVocabulary({t}, VocabularySource::replace);
    dismiss();
}

void ReplaceSheet::cancel() { dismiss(); }

void ReplaceSheet::dismiss()
{
    // The guard makes closed() fire once per opening, whichever of cancel and replace comes first.
    if (!open_)
        return;
    open_ = false;
    emit openChanged();
    emit closed();
}
