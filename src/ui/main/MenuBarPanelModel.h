#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWindow>

#include <functional>
#include <vector>

class AppModel;
class CaptionWindow;
class RecordingController;

// The tray panel: while idle the three sources, each starting a recording at
// once; while busy the recorder's state, clock, level bars, newest live text,
// counters, notices and the mark, pause and stop buttons; in both the three
// newest recordings and links to the window, the settings and quitting. Made
// afresh each time the panel opens, so its level history starts anew.
class MenuBarPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString statusMark READ statusMark NOTIFY changed)  // "paused", "recording" or "spinner"
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString kindSymbol READ kindSymbol NOTIFY changed)
    Q_PROPERTY(QString kindLine READ kindLine NOTIFY changed)
    Q_PROPERTY(QString clock READ clock NOTIFY clockChanged)
    Q_PROPERTY(bool clockDimmed READ clockDimmed NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY barsChanged)  // 12 heights in points, oldest first
    Q_PROPERTY(QString liveOlder READ liveOlder NOTIFY liveChanged)
    Q_PROPERTY(QString liveNewest READ liveNewest NOTIFY liveChanged)
    Q_PROPERTY(QString slidesText READ slidesText NOTIFY changed)  // empty: not shown
    Q_PROPERTY(QString marksText READ marksText NOTIFY changed)
    Q_PROPERTY(QString diskText READ diskText NOTIFY changed)      // empty: not shown
    Q_PROPERTY(bool showsCaptionSwitch READ showsCaptionSwitch NOTIFY changed)
    Q_PROPERTY(bool captionsOpen READ captionsOpen NOTIFY changed)
    Q_PROPERTY(QString captionsTitle READ captionsTitle NOTIFY changed)
    Q_PROPERTY(QStringList notices READ notices NOTIFY changed)
    Q_PROPERTY(bool canMark READ canMark NOTIFY changed)
    Q_PROPERTY(bool canPause READ canPause NOTIFY changed)
    Q_PROPERTY(bool canStop READ canStop NOTIFY changed)
    Q_PROPERTY(QString pauseTitle READ pauseTitle NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    Q_PROPERTY(QString markTip READ markTip NOTIFY changed)
    Q_PROPERTY(QString pauseTip READ pauseTip NOTIFY changed)
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)  // [{title, symbol, isNext, tip}]
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QVariantList recents READ recents NOTIFY recentsChanged)  // [{id, title, duration, running}]

public:
    // The caption window may be absent; the real recorder's extra state is read when it is one.
    MenuBarPanelModel(AppModel& model, CaptionWindow* captions, QObject* parent = nullptr);

    // Given by the tray: closes the panel, and quits the app.
    std::function<void()> close;
    std::function<void()> quit;

    bool busy() const;
    QString statusMark() const;
    QString status() const;
    QString kindSymbol() const;
    QString kindLine() const;
    QString clock() const;
    bool clockDimmed() const;
    QVariantList bars() const;
    // One bar's height for a level: min(√level × 1.4, 1) of 22 points, at least 3; a
    // level that is not a number, or below 0, is silence.
    static double barHeight(double level);
    static double barValue(double level);
    QString liveOlder() const;
    QString liveNewest() const;
    QString slidesText() const;
    QString marksText() const;
    QString diskText() const;
    bool showsCaptionSwitch() const;
    bool captionsOpen() const;
    QString captionsTitle() const;
    QStringList notices() const;
    bool canMark() const;
    bool canPause() const;
    bool canStop() const;
    QString pauseTitle() const;
    QString pauseSymbol() const;
    QString markTip() const;
    QString pauseTip() const;
    QVariantList sources() const;
    QString hint() const;
    QString errorMessage() const;
    QVariantList recents() const;

    Q_INVOKABLE void startSource(int index);
    Q_INVOKABLE void openRecording(const QString& id);
    Q_INVOKABLE void openMain();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quitApp();
    Q_INVOKABLE void toggleCaptions();
    Q_INVOKABLE void mark();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stop();
    // The panel closes while it has the keys (Escape, an action): the window of ours that had
    // them before gets them back, whatever the window manager does. A panel that closed because
    // the user went elsewhere leaves the keys where the user went.
    Q_INVOKABLE void handBackKeys();

signals:
    void changed();
    void clockChanged();
    void barsChanged();
    void liveChanged();
    void recentsChanged();

private:
    void levelArrived();

    AppModel& model_;
    QPointer<RecordingController> recorder_;  // the real recorder, when it is one
    QPointer<CaptionWindow> captions_;
    QPointer<QWindow> keysBefore_;
    std::vector<double> history_;
};
