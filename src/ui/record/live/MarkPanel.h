#pragma once

#include "app/model/AppServices.h"
#include "library/Mark.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>


// The note being written in the mark-note panel.
class MarkText : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int kind READ kindIndex NOTIFY kindChanged)

public:
    using QObject::QObject;
    const QString& value() const { return value_; }
    void setValue(const QString& value);
    MarkKind kind() const { return kind_; }
    int kindIndex() const { return int(kind_); }
    void setKind(MarkKind kind);

signals:
    void valueChanged();
    void kindChanged();

private:
    QString value_;
    MarkKind kind_ = MarkKind::key;
};

// The small floating panel that takes a note and a kind for a mark set by the
// hot key or the tray panel. It floats above every window, takes the keyboard
// with the hot key's own time stamp, gives the focus back where it was when it
// closes, and goes by itself 20 s after the last keystroke. The note goes to
// the opener's callback; this panel writes nothing.
class MarkPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString clock READ clock NOTIFY opened)
    Q_PROPERTY(QObject* box READ boxObject NOTIFY opened)
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)  // [{label, tip}] in MarkKinds::allCases order

public:
    using Save = std::function<void(const QString&, MarkKind)>;

    static MarkPanel& shared();
    explicit MarkPanel(QObject* parent = nullptr);
    ~MarkPanel() override;

    // The engine the panel is made with; without one it makes its own.
    void setEngine(QQmlEngine* engine) { engine_ = engine; }
    void setCloseDelay(int ms) { closeTimer_.setInterval(ms); }
    int closesInMs() const { return closeTimer_.isActive() ? closeTimer_.remainingTime() : -1; }

    void show(double time, Save onSave);
    void close(bool save);
    bool isOpen() const { return panel_ != nullptr; }
    QQuickWindow* window() const { return panel_; }
    MarkText& box() { return *box_; }
    QObject* boxObject() const { return box_; }
    QString clock() const;
    QVariantList kinds() const;

    // What the panel's view calls.
    Q_INVOKABLE void typing();
    Q_INVOKABLE void setNote(const QString& text);
    Q_INVOKABLE void chooseKind(int index);
    Q_INVOKABLE void done();
    Q_INVOKABLE void cancel() { close(false); }

signals:
    void opened();
    void closed();

private:
    void restartCloseTimer();

    QPointer<QQmlEngine> engine_;
    QQmlEngine* ownEngine_ = nullptr;
    QPointer<QQuickWindow> panel_;
    MarkText* box_;
    Save save_;
    QTimer closeTimer_;
    double time_ = 0;
    quint32 previousWindow_ = 0;  // the window that had the focus before the panel took it
};

// The record pane's service to the app model: the mark-note panel of a new mark.
class MarkPanelService : public RecordPaneService {
public:
    void showMarkPanel(double time, std::function<void(const QString&, MarkKind)> onSave) override;
    void closeMarkPanel() override;
};
