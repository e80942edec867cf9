#pragma once

#include "app/model/AppModel.h"

#include <QObject>
#include <QString>

#include <optional>

// One of the three global hot keys and the control that sets it: a click starts
// capturing (the hot keys let go meanwhile, so the current combination reaches
// it), the next accepted key press becomes the role's combination through the
// model, which refuses one another role or another program holds. Esc, a second
// click, losing the keyboard or leaving the page ends a capture with the hot
// keys as they were.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(QString keyText READ keyText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool canRestoreDefault READ canRestoreDefault NOTIFY changed)
    Q_PROPERTY(QString tip READ tip CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    using Role = AppModel::HotKeyRole;
    ShortcutRecorder(AppModel& model, Role role, QObject* parent = nullptr);
    ~ShortcutRecorder() override;  // a capture still running ends

    Role role() const { return role_; }
    bool isRecording() const { return isRecording_; }
    QString keyText() const;
    const QString& message() const { return message_; }
    bool canRestoreDefault() const;
    QString tip() const;
    QString label() const;  // the row's label for this role

    static HotKeyCombo defaultCombo(Role role);
    // How a combination reads here; the one place that turns a combination into text.
    static QString comboText(const HotKeyCombo& combo);

    Q_INVOKABLE void toggle();  // the key button
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // A key press while capturing; true when it is taken (every key is, while capturing).
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    Q_INVOKABLE void restoreDefault();
    void apply(const HotKeyCombo& combo);

signals:
    void changed();

private:
    // The two modifiers one of which a hot key needs, as the keys read here.
    static QString controlName();
    static QString altName();
    // The other role that holds the combination, if one does.
    std::optional<Role> holder(const HotKeyCombo& combo) const;
    void followHotKeys();

    AppModel& model_;
    Role role_;
    bool isRecording_ = false;
    QString message_;
    // The combination refused because another role held it: the refusal goes once it is free.
    std::optional<HotKeyCombo> refused_;
};
