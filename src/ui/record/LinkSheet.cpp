/*
 * Holds the pasted text of a link import dialog and derives everything else from it: links, count
 * and whether import is possible are worked out anew from text_ on each reading. present opens,
 * and importLinks or cancel closes.
 */
#include "ui/record/LinkSheet.h"

#include "app/model/AppModel.h"

#include <QClipboard>
#include <QGuiApplication>

LinkSheet::LinkSheet(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    // A replaceable source; without a GUI application it yields an empty text, as there is no
    // clipboard to ask.
    clipboard = [] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        return app ? QGuiApplication::clipboard()->text() : QString();
    };
}

void LinkSheet::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
}

QList<QUrl> LinkSheet::links() const { return model_.services().exchange->links(text_); }

QString LinkSheet::countText() const
{
    const qsizetype n = links().size();
    return n == 0 ? QString() : tr("%n 个链接", nullptr, int(n));
}

void LinkSheet::present()
{
    // Clears what the last opening left, since the clipboard fills the text only when it holds a
    // link.
    setText(QString());
    // The whole clipboard text, other words included, when it holds a link.
    if (const QString pasted = clipboard ? clipboard() : QString();
        !pasted.isEmpty() && !model_.services().exchange->links(pasted).isEmpty())
        setText(pasted);
    open_ = true;
    emit openChanged();
}

void LinkSheet::importLinks()
{
    const QList<QUrl> found = links();
    // The open_ check keeps a second call after closing from queueing the same links again.
    if (!open_ || found.isEmpty())
        return;  // nothing to import: the text stays for the user to mend
    model_.enqueueLinks(found);
    close();
}

void LinkSheet::cancel()
{
    if (open_)
        close();
}

void LinkSheet::close()
{
    open_ = false;
    emit openChanged();
}
