#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <array>
#include <optional>

class Recorder;
class Settings;

// The one-time hints of the main window, by their stored names.
enum class SpotlightID { recordTips, videoButton };

namespace SpotlightIDs {
inline constexpr std::array all{SpotlightID::recordTips, SpotlightID::videoButton};
QString rawValue(SpotlightID id);
std::optional<SpotlightID> fromRawValue(const QString& raw);
QString seenKey(SpotlightID id);  // "spotlight." + the raw value
}  // namespace SpotlightIDs

// One hint asked for: its text (localised by the caller, a line break allowed)
// and whether the bubble's tail points near the control's trailing edge.
struct Spot {
    SpotlightID id = SpotlightID::recordTips;
    QString text;
    bool pointAtTrailing = false;
    bool operator==(const Spot&) const = default;
};

// Decides when a hint may show, keeps the one waiting and the one showing,
// remembers which were seen, and closes the showing one on Return, Enter or
// Escape, or when a recording starts. A hint is drawn only while its control is
// on screen (the host says so, setDrawn()); until then the keys stay the
// user's and the hint is not counted as seen. Main thread only.
class SpotlightCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY activeChanged)
    Q_PROPERTY(QString activeID READ activeID NOTIFY activeChanged)
    Q_PROPERTY(QString text READ text NOTIFY activeChanged)
    Q_PROPERTY(bool pointAtTrailing READ pointAtTrailing NOTIFY activeChanged)

public:
    // `recorder` none: never recording.
    SpotlightCenter(Settings& settings, Recorder* recorder, QObject* parent = nullptr);
    ~SpotlightCenter() override;

    // Over the standard settings and the app's recorder, made on first use.
    static SpotlightCenter& shared();

    void request(const Spot& spot);
    // The user did what the hint was about: with an id, that hint is seen; the
    // showing one closes when it is that one, or when no id is given.
    void done(std::optional<SpotlightID> id);
    // The control is going away: a waiting hint of that id is dropped, a showing
    // one hidden without being seen (it may be asked for again).
    void withdraw(SpotlightID id);
    bool seen(SpotlightID id) const;
    // Every hint can show again ("spotlight.migrated" stays).
    static void resetAll();

    const std::optional<Spot>& active() const { return active_; }
    const std::optional<Spot>& pending() const { return pending_; }
    bool showing() const { return active_.has_value(); }
    QString activeID() const { return active_ ? SpotlightIDs::rawValue(active_->id) : QString(); }
    QString text() const { return active_ ? active_->text : QString(); }
    bool pointAtTrailing() const { return active_ && active_->pointAtTrailing; }

    // The "知道了" button and a click on the dim: the showing hint is seen and hidden.
    Q_INVOKABLE void closeActive();

    // The window that must be the active one (the host's); none: any.
    void setMainWindow(QWindow* window);
    // Whether the showing hint is drawn over its control right now.
    void setDrawn(bool drawn);
    bool drawn() const { return drawn_; }

    // Tries to move the waiting hint on screen; run by requests and by the
    // window, application and settings changes.
    void showIfPossible();

signals:
    void activeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void migrate();
    void phaseChanged();
    void markSeen(SpotlightID id);
    void hide();

    Settings& settings_;
    QPointer<Recorder> recorder_;
    QPointer<QWindow> mainWindow_;
    std::optional<Spot> active_;
    std::optional<Spot> pending_;
    bool monitoring_ = false;
    bool drawn_ = false;
};
