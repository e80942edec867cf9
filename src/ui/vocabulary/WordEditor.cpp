/*
 * Holds the term and the misheard spellings as typed and works out the cleaned list, the
 * explanation and canSave from them on each read. One changed signal therefore refreshes all of
 * these in QML. save checks canSave, hands the cleaned values to the callback, and then either
 * keeps the returned reason as refusal or emits closed.
 */
#include "ui/vocabulary/WordEditor.h"

#include "base/Graphemes.h"
#include "core/L10n.h"
#include "vocabulary/SplitWrongs.h"
#include "vocabulary/VocabularyBook.h"

using namespace Qt::StringLiterals;

namespace {

bool isSpaceOrTab(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Spaces of any kind (the ideographic one too) and tabs, not line breaks.
QString trimSpaces(const QString& s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isSpaceOrTab(s[begin]))
        ++begin;
    // Stops at begin, so a text of blanks alone gives an empty string.
    while (end > begin && isSpaceOrTab(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

}  // namespace

WordEditor::WordEditor(QString title, QString term, QString wrongs, Done done, QObject* parent)
    : QObject(parent), title_(std::move(title)), term_(std::move(term)), wrongs_(std::move(wrongs)),
      done_(std::move(done))
{
}

void WordEditor::setTerm(const QString& term)
{
    // Setting the same text again keeps a shown refusal in place.
    if (term == term_)
        return;
    term_ = term;
    refusal_.clear();
    emit changed();
}

void WordEditor::setWrongs(const QString& wrongs)
{
    if (wrongs == wrongs_)
        return;
    wrongs_ = wrongs;
    refusal_.clear();
    emit changed();
}

QStringList WordEditor::wrongListOf(const QString& text)
{
    QStringList list;
    for (const QString& part : splitWrongs(text))
        if (const QString s = trimSpaces(part); !s.isEmpty())
            list.append(s);
    return list;
}

QString WordEditor::explanation() const
{
    const QStringList list = wrongList();
    if (list.isEmpty())
        return tr("只加进词库：AI 校对时按这个写法改。");
    const QString term = trimmedTerm();
    // Both values go into one arg() call, so a "%2" typed in a spelling is not taken for a
    // placeholder.
    return tr("所有录音里的「%1」都会自动改成「%2」（原始识别结果不动）。")
        .arg(list.join(L10n::isEnglish() ? u", "_s : u"、"_s), term.isEmpty() ? u"…"_s : term);
}

bool WordEditor::canSave() const
{
    const QString t = trimmedTerm();
    if (t.isEmpty() || Graphemes::count(t) > VocabularyBook::maxTermLength)
        return false;
    const QString key = t.toLower();
    const QStringList list = wrongList();
    // A spelling equal to the term but for case blocks saving: "Qt" cannot list "qt" as misheard.
    return std::none_of(list.begin(), list.end(), [&](const QString& w) { return w.toLower() == key; });
}

bool WordEditor::save()
{
    if (!canSave())
        return false;
    const QString t = trimmedTerm();
    const QStringList list = wrongList();
    // Without a callback the result counts as accepted and the sheet closes.
    if (done_) {
        if (const QString reason = done_(t, list); !reason.isEmpty()) {
            refusal_ = reason;
            emit changed();
            return false;
        }
    }
    emit closed();
    return true;
}
