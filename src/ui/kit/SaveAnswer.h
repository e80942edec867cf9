#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// The file the kit's save dialog was answered with. Qt's own dialog (the fallback of
// QtQuick.Dialogs, where the desktop has no file-chooser portal) hands back the text of its
// name field joined onto the folder's path and without a scheme, takes that text only once
// the field loses the keyboard, and does nothing on Return there. This reads the answer as
// the file it names, and on Return in the name field answers with what was typed (a folder
// typed there is opened instead).
class SaveAnswer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The FileDialog this answers for; watched while it is open.
    Q_PROPERTY(QObject* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)

public:
    using QObject::QObject;

    QObject* dialog() const { return dialog_; }
    void setDialog(QObject* dialog);

    // The local file the dialog's answer names, seen from the folder it showed; empty for none.
    Q_INVOKABLE static QUrl file(const QUrl& answer, const QUrl& folder);

signals:
    void dialogChanged();
    // Return in the name field, with what it names.
    void typed(const QUrl& file);

private slots:
    void dialogShown();
    void nameEdited();
    void nameReturned();

private:

    QPointer<QObject> dialog_;
    QPointer<QQuickItem> field_;
    QString edited_;  // the name field's text as the user last changed it, in this opening
    QMetaObject::Connection shown_;
};
