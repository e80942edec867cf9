#include "ui/kit/SaveAnswer.h"

#include "base/Paths.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The name field of the dialog on screen in `root` (each dialog keeps its own, hidden while closed).
QQuickItem* shownField(QQuickItem* root)
{
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == u"fileNameTextField"_s)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = shownField(child))
            return found;
    return nullptr;
}

}  // namespace

void SaveAnswer::setDialog(QObject* dialog)
{
    if (dialog == dialog_)
        return;
    if (shown_)
        disconnect(shown_);
    dialog_ = dialog;
    if (dialog_)
        shown_ = connect(dialog_, SIGNAL(visibleChanged()), this, SLOT(dialogShown()));
    emit dialogChanged();
}

QUrl SaveAnswer::file(const QUrl& answer, const QUrl& folder)
{
    const QString path = Paths::answeredFile(answer, folder.toLocalFile());
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

void SaveAnswer::dialogShown()
{
    // Qt's dialog puts its items in the window once it shows, after the dialog says it is visible.
    QTimer::singleShot(0, this, [this] {
        if (!dialog_ || !dialog_->property("visible").toBool())
            return;
        auto* window = qobject_cast<QQuickWindow*>(dialog_->property("parentWindow").value<QWindow*>());
        QQuickItem* field = window ? shownField(window->contentItem()) : nullptr;
        edited_.clear();
        if (!field || field == field_)
            return;
        if (field_)
            disconnect(field_, nullptr, this, nullptr);
        field_ = field;
        connect(field_, SIGNAL(textEdited()), this, SLOT(nameEdited()));
        connect(field_, SIGNAL(accepted()), this, SLOT(nameReturned()));
    });
}

void SaveAnswer::nameEdited()
{
    if (field_)
        edited_ = field_->property("text").toString();
}

void SaveAnswer::nameReturned()
{
    if (!dialog_ || !field_ || !dialog_->property("visible").toBool())
        return;
    // The field's text, as the user left it: the dialog puts the name alone back into the
    // field once editing ends, which may come before Return is told.
    const QString folder = dialog_->property("currentFolder").toUrl().toLocalFile();
    const QString path = edited_.isEmpty() ? Paths::answeredFile(dialog_->property("selectedFile").toUrl(), folder)
                                           : Paths::typedFile(edited_, folder);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isDir()) {
        dialog_->setProperty("currentFolder", QUrl::fromLocalFile(path));
        return;
    }
    emit typed(QUrl::fromLocalFile(path));
}
