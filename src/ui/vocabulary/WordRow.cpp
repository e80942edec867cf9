/*
 * Formats an entry's misheard spellings and date for its row in the list, and copies a term to the
 * clipboard.
 */
#include "ui/vocabulary/WordRow.h"

#include "core/L10n.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace WordRow {

QString wrongsText(const VocabularyItem& item)
{
    return item.wrongs.isEmpty() ? u"—"_s : item.wrongs.join(u"、"_s);
}

QString addedText(const QDateTime& added)
{
    // Converted before the date is taken: 23:30 UTC on March 5 shows as March 6 at UTC+8.
    const QDate date = added.toLocalTime().date();
    // The interface is English or Chinese only, so "yMMMd" is en-US's pattern.
    if (L10n::isEnglish())
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, u"MMM d, yyyy"_s);
    return date.toString(u"yy-MM-dd"_s);
}

void copy(const QString& term)
{
    // A process without a QGuiApplication has no clipboard, so nothing is copied there.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(term);
}

}  // namespace WordRow
