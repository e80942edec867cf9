#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ProfileEditor;

// The question before a profile's form goes with changes not yet saved (another
// profile, another tab, the guide's end): 保存 goes on once they are stored, 不保存
// goes on with the stored ones, 取消 stays. With nothing unsaved it goes on at once.
class UnsavedQuestion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QStringList buttons READ buttons CONSTANT)

public:
    using QObject::QObject;

    bool asking() const { return asking_; }
    QString title() const;
    QString message() const;
    QStringList buttons() const;  // 保存, 不保存, 取消

    void ask(ProfileEditor* editor, std::function<void()> leave);
    // 0 saves and goes on, 1 goes on without, anything else (-1: Escape) stays.
    Q_INVOKABLE void answer(int choice);

signals:
    void changed();

private:
    QPointer<ProfileEditor> editor_;
    std::function<void()> leave_;
    bool asking_ = false;
};
