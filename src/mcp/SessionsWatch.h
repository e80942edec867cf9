#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Tells whether anything that could change a listing of the Sessions folder happened
// since the folder was last listed: an entry made, removed or renamed there, or a
// recording's AI-read file written, replaced, removed or touched. Other files in a
// recording's folder (its audio while it records) do not count. It watches the folder
// and each recording's folder with inotify; whenever it is unsure (the watch could not
// be set up, the event queue overflowed, a folder went) it says something changed, and
// the caller lists again. A change on another machine of a shared folder is not seen:
// the library lives on the user's own disk. Used from one thread only.
class SessionsWatch {
public:
    SessionsWatch(QString sessions, const QString& fileName);
    ~SessionsWatch();
    SessionsWatch(const SessionsWatch&) = delete;
    SessionsWatch& operator=(const SessionsWatch&) = delete;

    // True when the watch runs and nothing happened since `begin()`.
    bool quiet();
    // Before a listing: clears what happened and watches the folder (again).
    void begin();
    // During that listing, for each entry before its AI-read file is looked at.
    void track(const QByteArray& entry);

private:
    void drain();

    QString sessions_;
    QByteArray fileName_;
    int fd_ = -1;
    int sessionsWd_ = -1;
    bool changed_ = true;
    QHash<QByteArray, int> byName_;
    QHash<int, QByteArray> byWd_;
};
