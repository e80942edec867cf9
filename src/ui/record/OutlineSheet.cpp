/*
 * Edits a text for one caller at a time: present stores the callback, save hands it the trimmed
 * text, and cancel drops it uncalled.
 */
#include "ui/record/OutlineSheet.h"

#include "base/Graphemes.h"
#include "library/Mark.h"

#include <QLocale>

void OutlineSheet::present(const QString& initial, std::function<void(QString)> onSave)
{
    onSave_ = std::move(onSave);
    setText(initial);
    open_ = true;
    emit openChanged();
}

void OutlineSheet::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
}

QString OutlineSheet::countLine() const
{
    // Counts user-perceived characters of the untrimmed text, so surrounding spaces count here
    // though save removes them.
    const qsizetype count = Graphemes::count(text_);
    QString line = tr("%n 字", nullptr, int(count));
    if (count > Outline::maxCharacters)
        line += tr("，只用前 %1 字").arg(QLocale().toString(Outline::maxCharacters));
    return line;
}

void OutlineSheet::save()
{
    if (!open_)
        return;
    // Taken out first because close clears onSave_. Closing before the call lets the callback
    // present the sheet again without having it shut afterwards.
    auto onSave = std::move(onSave_);
    const QString text = text_.trimmed();
    close();
    if (onSave)
        onSave(text);
}

void OutlineSheet::cancel()
{
    if (open_)
        close();
}

void OutlineSheet::close()
{
    onSave_ = nullptr;
    open_ = false;
    emit openChanged();
}
