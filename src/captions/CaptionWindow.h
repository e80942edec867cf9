#pragma once

#include "captions/CaptionHover.h"
#include "captions/CaptionPrefs.h"
#include "captions/LiveCaptionTranslator.h"
#include "library/TranscriptSegment.h"
#include "services/Recorder.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class Settings;
class Translator;

// The one owner of the floating live-caption panel: a frameless, translucent,
// stay-on-top window on every desktop that shows the running recording's last
// lines with their translations. It follows the recorder, keeps the caption
// preferences and owns the live translator and the hover state.
class CaptionWindow : public QObject {
    Q_OBJECT

public:
    // The panel window's title and object name, for other programs and our own screen recorder.
    static inline const QString panelTitle = QStringLiteral("Orlatch Captions");
    static inline const QString panelName = QStringLiteral("orlatch.captionPanel");
    static constexpr double minWidth = 320;
    static constexpr double minHeight = 90;

    CaptionWindow(Settings& settings, Translator& translator, QObject* parent = nullptr);
    ~CaptionWindow() override;
    static CaptionWindow& shared();

    bool isOpen() const { return panel_ != nullptr; }
    const CaptionPrefs& prefs() const { return prefs_; }
    void setPrefs(const CaptionPrefs& prefs);  // saved when it differs
    LiveCaptionTranslator& translator() { return *translator_; }
    Translator& engine() { return engineTranslator_; }  // the on-device translation service
    CaptionHover& hover() { return hover_; }
    QQuickWindow* panel() const { return panel_; }
    Recorder* recorder() const { return recorder_; }

    bool showsTranslation() const;
    bool showsDemo() const { return demo_.has_value(); }
    std::vector<TranscriptSegment> segments() const;
    QString volatileText() const;
    std::optional<QString> sourceLanguage() const;
    std::optional<QString> targetLanguage() const;

    void bind(Recorder& recorder);
    void open();
    void close(bool byUser);
    void toggle();
    void showDemo();
    void setMode(TranscriptLanguage mode);
    void setTarget(const QString& target);
    // A corner drag step (the pointer's screen position), or its end.
    void resize(bool ended);
    void resizeTo(QPointF pointer, bool ended);
    void syncTranslator();
    void scheduleFrameSave();
    void saveFrame();

    // The default frame on the first screen's available area.
    static QRectF defaultFrame(const std::optional<QRectF>& screen);
    // The saved frame when it is large enough and on a screen, else the default.
    static QRectF openingFrame(const std::optional<std::vector<double>>& saved, const std::vector<QRectF>& screens);
    // True while a compositing manager runs: the panel can be translucent.
    static bool compositing();

    // The QML engine the panel is made with; by default one of the window's own.
    void setEngine(QQmlEngine* engine) { engine_ = engine; }
    // Opening the main window at the record page; set by the app.
    std::function<void()> showRecordPage;

signals:
    void openChanged();
    void prefsChanged();
    void linesChanged();  // segments, volatile text, paused or phase of the recorder

private:
    void phaseChanged();
    void segmentsArrived();
    QCoro::Task<> runSync();
    QCoro::Task<> runDownload(QString source, QString target);

    Settings& settings_;
    Translator& engineTranslator_;
    CaptionPrefs prefs_;
    std::unique_ptr<LiveCaptionTranslator> translator_;
    CaptionHover hover_;
    QPointer<QQuickWindow> panel_;
    QPointer<Recorder> recorder_;
    std::optional<Recorder::Phase> lastPhase_;
    struct Demo {
        std::vector<TranscriptSegment> segments;
        QString volatileText;
    };
    std::optional<Demo> demo_;
    struct ResizeStart {
        QPointF pointer;
        QRectF frame;
    };
    std::optional<ResizeStart> resizeStart_;
    QTimer saveFrameTask_;
    QQmlEngine* engine_ = nullptr;
    std::unique_ptr<QQmlEngine> ownEngine_;
    std::vector<QMetaObject::Connection> frameObservers_;
};
