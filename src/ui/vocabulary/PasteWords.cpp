/*
 * Parses the text anew with Vocabulary::parse for each count or add, so no parsed list is kept
 * that could go stale.
 */
#include "ui/vocabulary/PasteWords.h"

#include "vocabulary/Vocabulary.h"

PasteWords::PasteWords(Done done, QString text, QObject* parent)
    : QObject(parent), done_(std::move(done)), text_(std::move(text))
{
}

void PasteWords::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit changed();
}

QStringList PasteWords::terms() const { return Vocabulary::parse(text_); }

QString PasteWords::countText() const { return tr("%n 个词", nullptr, int(terms().size())); }

bool PasteWords::add()
{
    const QStringList list = terms();
    if (list.isEmpty())
        return false;
    // Runs before closed(), whose handler may drop the sheet.
    if (done_)
        done_(list);
    emit closed();
    return true;
}
