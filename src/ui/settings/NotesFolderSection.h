#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

class AppModel;
class SettingsPane;

// "存到笔记文件夹": the folder every finished recording is copied into as a
// Markdown note, changing or stopping it, the earlier recordings to copy as well,
// and the copy's last error. A folder that cannot be written, or a choice the
// settings file cannot keep, is refused with a message and the choice stays as it was.
class NotesFolderSection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasFolder READ hasFolder NOTIFY changed)
    Q_PROPERTY(QString folderName READ folderName NOTIFY changed)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY changed)
    Q_PROPERTY(QUrl startFolder READ startFolder NOTIFY changed)
    Q_PROPERTY(int earlierCount READ earlierCount NOTIFY changed)
    Q_PROPERTY(QString earlierLabel READ earlierLabel NOTIFY changed)
    Q_PROPERTY(QString copyError READ copyError NOTIFY changed)
    Q_PROPERTY(QString choiceError READ choiceError NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)

public:
    NotesFolderSection(SettingsPane& pane, QObject* parent);

    bool hasFolder() const;
    QString folderPath() const;
    QString folderName() const;
    QUrl startFolder() const;  // where the folder dialog opens
    int earlierCount() const;
    QString earlierLabel() const;
    QString copyError() const;  // the notes copy's last failure
    const QString& choiceError() const { return choiceError_; }
    bool checking() const { return checking_; }

    Q_INVOKABLE void chooseFolder(const QUrl& folder);  // from the folder dialog
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void copyEarlier();

signals:
    void changed();

private:
    QCoro::Task<> choose(QString path);

    AppModel& model_;
    QString choiceError_;
    bool checking_ = false;
};
