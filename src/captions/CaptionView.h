#pragma once

#include "captions/LiveCaptions.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class CaptionWindow;
class QWindow;

// What the caption panel shows and what its controls do: the lines with their
// sizes and opacities, the placeholder, the one status note, the target menu
// and the control bar's steps. The QML only lays these out.
class CaptionView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusHasButton READ statusHasButton NOTIFY changed)
    Q_PROPERTY(bool showsControls READ showsControls NOTIFY changed)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY changed)
    Q_PROPERTY(double backdropOpacity READ backdropOpacity NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(bool showsTargetMenu READ showsTargetMenu NOTIFY changed)
    Q_PROPERTY(QString targetLabel READ targetLabel NOTIFY changed)
    Q_PROPERTY(QVariantList targetItems READ targetItems NOTIFY changed)
    Q_PROPERTY(QVariantList modeItems READ modeItems CONSTANT)

public:
    explicit CaptionView(CaptionWindow& window, QObject* parent = nullptr);

    struct StatusNote {
        QString text;
        bool hasButton = false;
        bool operator==(const StatusNote&) const = default;
    };
    // One line as drawn.
    struct LineLook {
        CaptionLine line;
        bool showsOriginal = true;
        bool showsTranslation = false;
        double originalSize = 24;
        double originalOpacity = 0.97;
    };

    std::vector<CaptionLine> captionLines() const;
    std::vector<LineLook> looks() const;
    QVariantList lines() const;
    QString placeholder() const;
    std::optional<StatusNote> statusNote() const;
    QString statusText() const { return statusNote() ? statusNote()->text : QString(); }
    bool statusHasButton() const { return statusNote() && statusNote()->hasButton; }
    bool showsControls() const;
    double fontSize() const;
    double backdropOpacity() const;
    QString mode() const;
    bool showsTargetMenu() const;
    QString targetLabel() const;
    // The menu's languages, the source's own language left out.
    QStringList menuTargets() const;
    QVariantList targetItems() const;
    QVariantList modeItems() const;
    const QStringList& targets() const { return targets_; }
    // Fills the offered targets once: the translator's supported languages, else all 20.
    void loadTargets();

    Q_INVOKABLE void setMode(const QString& raw);
    Q_INVOKABLE void setTarget(const QString& target);
    Q_INVOKABLE void smallerText();
    Q_INVOKABLE void largerText();
    Q_INVOKABLE void lighterBackdrop();
    Q_INVOKABLE void darkerBackdrop();
    Q_INVOKABLE void closeByUser();
    Q_INVOKABLE void requestDownload();
    Q_INVOKABLE void resize(bool ended);
    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerLeft();

    // X11: a compositing manager owns _NET_WM_CM_S0.
    static bool x11Compositing();
    // X11: the window shows on every desktop.
    static void makeSticky(QWindow& window);

signals:
    void changed();

private:
    CaptionWindow& window_;
    QStringList targets_;
};
