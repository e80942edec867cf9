/*
 * Runs one floating note window at a time, from the request to the answer. show() settles an
 * earlier panel, keeps the caller's callback, builds the QML window and starts the countdown. The
 * view then reports through setNote(), chooseKind() and typing(), until done(), cancel() or the
 * timer ends it. Each of these endings goes through close(), which drops the callback, so a later
 * one finds nothing to call. MarkPanelService passes the app model's requests on to the shared
 * panel.
 */
#include "ui/record/live/MarkPanel.h"

#include "base/KeyText.h"
#include "library/TranscriptTime.h"
#include "platform/hotkeys/HotKeyGrabber.h"
#include "platform/screen/WindowSharing.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QVariantMap>

#include <memory>

using namespace Qt::StringLiterals;

void MarkText::setValue(const QString& value)
{
    if (value == value_)
        return;
    value_ = value;
    emit valueChanged();
}

void MarkText::setKind(MarkKind kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    emit kindChanged();
}

MarkPanel& MarkPanel::shared()
{
    static auto* panel = new MarkPanel();
    return *panel;
}

MarkPanel::MarkPanel(QObject* parent) : QObject(parent), box_(new MarkText(this))
{
    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(20'000);
    // A QTimer restarted or stopped never fires for an earlier start, so a stale
    // countdown cannot close a newer panel.
    connect(&closeTimer_, &QTimer::timeout, this, [this] { close(true); });
}

// The window goes before the panel's own engine, which may be the one that made it.
MarkPanel::~MarkPanel()
{
    delete panel_;
    delete ownEngine_;
}

QString MarkPanel::clock() const { return Transcript::clock(time_); }

QVariantList MarkPanel::kinds() const
{
    // Keys are numbered from 1 while chooseKind() counts from 0: the entry at index 2 shows the
    // chord with 3.
    QVariantList list;
    int n = 1;
    for (const MarkKind kind : MarkKinds::allCases) {
        const QString label = MarkKinds::label(kind);
        list.append(QVariantMap{{u"label"_s, label}, {u"tip"_s, tr("换成「%1」（%2）").arg(label, KeyText::chord(Qt::ControlModifier, QString::number(n++)))}});
    }
    return list;
}

void MarkPanel::show(double time, Save onSave)
{
    // The earlier panel has to close first: close() still needs its callback and box, which the
    // next lines replace.
    close(true);
    save_ = std::move(onSave);
    time_ = time;
    // Not deleted at once, because the old window is itself only deleted later and may still be
    // bound to this box.
    box_->deleteLater();
    box_ = new MarkText(this);
    emit opened();

    QQmlEngine* engine = engine_;
    if (!engine) {
        if (!ownEngine_)
            ownEngine_ = new QQmlEngine();
        engine = ownEngine_;
    }
    HotKeyGrabber& grabber = HotKeyGrabber::shared();
    // Read before the panel exists, or it could name the panel itself; 0 means there is no window
    // to give the focus back to.
    previousWindow_ = grabber.isAvailable() ? grabber.activeWindow() : 0;
    QQmlComponent component(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Record/Live/MarkNoteView.qml"_s));
    QObject* made = component.createWithInitialProperties({{u"panel"_s, QVariant::fromValue(this)}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    // On failure no panel is open: the callback is dropped uncalled and the countdown does not
    // start.
    if (!window) {
        qWarning("mark panel: %s", qPrintable(component.errorString()));
        delete made;
        save_ = nullptr;
        return;
    }
    panel_ = window;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With an area 1920 wide from x 0, center().x() is 959, so a window 400 wide starts at
        // 759.
        window->setPosition(area.center().x() - window->width() / 2, area.top() + 24);
    }
    // Once mapped (the first frame): before that the window's own state would replace it.
    if (grabber.isAvailable()) {
        // The handler must disconnect itself, but the connection is known only once connect()
        // returns, so both reach it through this shared pointer.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(window, &QQuickWindow::frameSwapped, this, [once, window, &grabber] {
            disconnect(*once);
            grabber.showOnEveryDesktop(quint32(window->winId()));
        });
    }
    WindowSharing::keepOutOfCapture(*window);
    window->show();
    // The panel was asked for by a key press in another program: the press's
    // own time stamp lets the window manager hand it the focus.
    if (grabber.isAvailable() && grabber.lastPressTime() != 0)
        grabber.activate(quint32(window->winId()), grabber.lastPressTime());
    window->requestActivate();
    restartCloseTimer();
}

void MarkPanel::restartCloseTimer() { closeTimer_.start(); }

void MarkPanel::typing()
{
    if (isOpen())
        restartCloseTimer();
}

void MarkPanel::setNote(const QString& text)
{
    // Text equal to the box's does not restart the countdown.
    if (!isOpen() || text == box_->value())
        return;
    box_->setValue(text);
    typing();
}

// An index outside the list is ignored. Choosing the current kind again changes nothing but still
// restarts the countdown.
void MarkPanel::chooseKind(int index)
{
    if (!isOpen() || index < 0 || index >= int(MarkKinds::allCases.size()))
        return;
    box_->setKind(MarkKinds::allCases[size_t(index)]);
    typing();
}

// The callback is taken out of save_ before it runs, so it cannot be called a second time from
// there; close(false) then only takes the window down.
void MarkPanel::done()
{
    if (!isOpen())
        return;
    // Return hands over the note as it stands, even an empty one.
    if (const Save save = std::exchange(save_, nullptr))
        save(box_->value(), box_->kind());
    close(false);
}

// With `save` set, the callback runs only if something was entered: an empty note of the default
// kind counts as nothing.
void MarkPanel::close(bool save)
{
    closeTimer_.stop();
    if (save && (!box_->value().isEmpty() || box_->kind() != MarkKind::key))
        if (const Save onSave = save_)
            onSave(box_->value(), box_->kind());
    save_ = nullptr;
    if (!panel_)
        return;
    QQuickWindow* window = panel_;
    // Cleared before hiding, so isOpen() is already false for whatever hide() sets off.
    panel_ = nullptr;
    // Asked before hiding, since a hidden window is no longer active. If the user has moved to
    // another window, the focus stays there.
    const bool hadFocus = window->isActive();
    window->hide();
    window->deleteLater();
    // The focus goes back to the window it was taken from.
    HotKeyGrabber& grabber = HotKeyGrabber::shared();
    if (hadFocus && previousWindow_ != 0 && grabber.isAvailable())
        grabber.activate(previousWindow_, grabber.lastPressTime(), true);
    previousWindow_ = 0;
    emit closed();
}

void MarkPanelService::showMarkPanel(double time, std::function<void(const QString&, MarkKind)> onSave)
{
    MarkPanel::shared().show(time, std::move(onSave));
}

void MarkPanelService::closeMarkPanel()
{
    if (MarkPanel::shared().isOpen())
        MarkPanel::shared().close(true);
}
