#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QQuickWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;


// What the card shows, compared by case and payload.
struct MeetingCardContent {
    enum class Kind { ask, recording, ending };
    Kind kind = Kind::ask;
    QString app;              // the meeting's (or the recorded app's) name
    bool screenNote = false;  // recording: the user's screen setting is on, but this records sound only
    bool operator==(const MeetingCardContent&) const = default;
};

// The card's observed state: the same object for the life of the card.
class MeetingCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kindName NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)

public:
    using QObject::QObject;

    const MeetingCardContent& content() const { return content_; }
    void setContent(const MeetingCardContent& content);
    int secondsLeft() const { return secondsLeft_; }
    void setSecondsLeft(int seconds);

    QString kindName() const;  // "ask", "recording", "ending"
    QString title() const;
    QString subtitle() const;

signals:
    void contentChanged();
    void changed();

private:
    MeetingCardContent content_;
    int secondsLeft_ = 0;
};

// One shown form's buttons. Each panel keeps the actions it was shown with, so a
// press always acts for that form, even when the card has moved on meanwhile.
class MeetingCardForm : public QObject {
    Q_OBJECT

public:
    MeetingCardForm(std::function<void()> primary, std::function<void()> secondary, QObject* parent = nullptr);
    // How the form's panel is hidden; a press hides it before the action runs.
    void setHide(std::function<void()> hide) { hide_ = std::move(hide); }

    Q_INVOKABLE void primary();
    Q_INVOKABLE void secondary();
    Q_INVOKABLE void close();

private:
    void run(std::function<void()>& action);

    std::function<void()> primary_;
    std::function<void()> secondary_;
    std::function<void()> hide_;
};

// The small floating panel that offers to record a meeting, says that one is
// recorded automatically, or counts down to the stop when the meeting seems
// over. Above other windows, on every desktop, taking no focus; one form at a
// time. Main thread only.
class MeetingCard : public QObject {
    Q_OBJECT

public:
    static MeetingCard& shared();

    explicit MeetingCard(QObject* parent = nullptr);
    ~MeetingCard() override;

    void showAsk(const QString& app, const std::optional<QRect>& window, std::function<void()> onRecord,
                 std::function<void()> onDecline);
    void showRecording(const QString& app, bool screenNote, const std::optional<QRect>& window,
                       std::function<void()> onDiscard);
    void showEnding(const QString& app, int secondsLeft, std::function<void()> onKeep);
    bool isShowingEnding() const;
    void hide();

    // Demonstration mode: never closes by itself, and writes the "KestMeetingDemoPNG" picture.
    bool capturable = false;
    // How long the ask and the recording forms stay untouched (tests shorten them).
    int askCloseMs = 30'000;
    int recordingCloseMs = 12'000;

    MeetingCardModel& model() { return model_; }
    QQuickWindow* panel() const { return panel_.data(); }
    bool isClosePending() const { return closeTimer_.isActive(); }
    int closeInterval() const { return closeTimer_.interval(); }

    // Writes the panel's picture as a PNG at `path` inside the app's own data folder
    // (a relative path is taken there); anything outside it is refused. True when written.
    bool writePNG(const QString& path) const;

signals:
    void shown();  // a new panel is on screen

private:
    void show(const MeetingCardContent& content, const std::optional<QRect>& window, std::function<void()> primary,
              std::function<void()> secondary, std::optional<int> hideAfterMs);
    QQmlEngine& engine();

    std::unique_ptr<QQmlEngine> engine_;
    QPointer<QQuickWindow> panel_;
    QList<QPointer<QQuickWindow>> leaving_;  // hidden panels waiting for their deletion
    MeetingCardModel model_;
    QTimer closeTimer_;
};
