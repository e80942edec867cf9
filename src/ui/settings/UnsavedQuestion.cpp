/*
 * Holds one pending question and the callback that waits on it. ask() stores the callback, or runs
 * it at once; answer() drops it, runs it, or leaves it to a one-time saveFinished handler. While
 * asking_ is set, further asks are dropped with their callbacks.
 */
#include "ui/settings/UnsavedQuestion.h"

#include "base/ShownNames.h"
#include "ui/settings/ProfileEditor.h"

QString UnsavedQuestion::title() const
{
    return editor_ ? tr("「%1」有改动还没保存").arg(ShownNames::inLine(editor_->name())) : QString();
}

QString UnsavedQuestion::message() const
{
    return tr("保存之后，新填的模型、地址和 API Key 才会用上；不保存就回到上次保存的样子。");
}

QStringList UnsavedQuestion::buttons() const { return {tr("保存"), tr("不保存"), tr("取消")}; }

void UnsavedQuestion::ask(ProfileEditor* editor, std::function<void()> leave)
{
    if (asking_)
        return;
    if (!editor || !editor->exists() || !editor->dirty()) {
        leave();
        return;
    }
    editor_ = editor;
    leave_ = std::move(leave);
    asking_ = true;
    emit changed();
}

void UnsavedQuestion::answer(int choice)
{
    if (!asking_)
        return;
    asking_ = false;
    // The callback and editor go to locals before changed(), so a handler that calls ask() again
    // cannot replace the ones being answered.
    auto leave = std::move(leave_);
    leave_ = nullptr;
    const QPointer<ProfileEditor> editor = editor_;
    emit changed();
    if (!editor || choice < 0 || choice > 1)
        return;
    if (choice == 1) {
        editor->discard();
        leave();
        return;
    }
    // Goes on only once it is stored: a save that fails stays, saying why.
    connect(editor, &ProfileEditor::saveFinished, this, [editor, leave = std::move(leave)] {
        if (editor && editor->saveError().isEmpty())
            leave();
    }, Qt::SingleShotConnection);
    editor->save();
}
