#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The page's one player as the page uses it: whether it has a playable file and a
// picture, playing from a moment, loading the recording's files and letting them
// go. Made once with the page and kept for the page's life.
class SessionPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)

public:
    explicit SessionPlayer(QObject* parent = nullptr);
    ~SessionPlayer() override;

    bool available() const;
    bool hasVideo() const;
    bool playing() const;
    double duration() const;
    double time() const;

    // From a second before `from` (not before 0), or on from where it is; nothing without a file.
    void play(std::optional<double> from = std::nullopt);
    // The audio file (it may be missing), the video or none, and how long after the
    // audio the video starts.
    QCoro::Task<> load(QString audio, std::optional<QString> video, double videoOffset);
    void unload();

signals:
    void availableChanged();
    void hasVideoChanged();
    void playingChanged();
    void durationChanged();
};
