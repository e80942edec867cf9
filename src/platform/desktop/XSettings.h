#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The X11 desktop's settings as its settings manager publishes them (XSETTINGS:
// the owner of the "_XSETTINGS_S<screen>" selection keeps them in a property of
// its window), read and followed on a connection of our own. GTK's settings
// live here under "Gtk/…" and "Net/…" names. The connection is opened on a
// worker (a display that does not answer would block), so the first values
// come later; without a display or a manager there are none.
class XSettings : public QObject {
    Q_OBJECT

public:
    // `display`: an X display name; empty means $DISPLAY.
    explicit XSettings(const QByteArray& display = {}, QObject* parent = nullptr);
    ~XSettings() override;

    // An integer setting (GTK keeps its booleans so), none while it is not published.
    std::optional<int> integer(const QString& name) const;

    // The settings in the manager's own format; integers as int, strings as QString.
    static QHash<QString, QVariant> parse(const QByteArray& blob);

signals:
    // The manager published its settings again (or came, or went).
    void changed();

private:
    struct Connection;
    void opened(std::shared_ptr<Connection> connection);
    void readEvents();
    void reread();

    std::shared_ptr<Connection> x_;
    QHash<QString, QVariant> values_;
};
