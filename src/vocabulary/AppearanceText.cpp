/*
 * Lists a suggested term's first three sessions, and adds the total from four on: five sessions
 * read "出现在：A、B、C 等 5 场" in the Chinese interface.
 */
#include "vocabulary/AppearanceText.h"

#include "core/L10n.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QString appearanceText(const QString& term, const std::vector<VocabularyBook::Suggestion>& suggestions)
{
    const auto it = std::find_if(suggestions.begin(), suggestions.end(),
                                 [&](const VocabularyBook::Suggestion& s) { return s.term == term; });
    if (it == suggestions.end())
        return {};
    // The full count, taken before the names are cut to three.
    const qsizetype k = it->sessions.size();
    const QString names = it->sessions.mid(0, 3).join(L10n::isEnglish() ? u", "_s : u"、"_s);
    if (k < 4)
        return QCoreApplication::translate("VocabularyBook", "出现在：%1").arg(names);
    return QCoreApplication::translate("VocabularyBook", "出现在：%1 等 %2 场").arg(names).arg(k);
}
