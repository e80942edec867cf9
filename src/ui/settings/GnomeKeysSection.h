#pragma once

#include <QObject>
#include <QString>

class AppModel;

// On GNOME's Wayland no program may take keys for the session and GNOME's portal
// binds none: the three hot keys go into GNOME's own custom shortcuts instead,
// each running Orlatch with its action's link (the running app takes it). The
// section offers that, says what it did, keeps the entries in step when a key
// changes here, and takes them out again.
class GnomeKeysSection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool offered READ offered CONSTANT)
    Q_PROPERTY(bool added READ added NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)

public:
    // `offered`: a GNOME session on Wayland whose portal binds no keys, with GNOME's schema here.
    GnomeKeysSection(AppModel& model, bool offered, QObject* parent = nullptr);

    // What this session is: GNOME on Wayland, GNOME's schema installed, keys not the desktop portal's.
    static bool offeredHere(const AppModel& model);

    bool offered() const { return offered_; }
    bool added() const { return added_; }
    const QString& message() const { return message_; }
    QString actionLabel() const;

    Q_INVOKABLE void toggle();
    void add();
    void remove();

signals:
    void changed();

private:
    void write();
    QString keysText() const;

    AppModel& model_;
    bool offered_;
    bool added_ = false;
    QString message_;
};
