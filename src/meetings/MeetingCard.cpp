/*
 * Puts a small floating panel on screen that asks about, reports or counts down a meeting
 * recording. Showing a new form hides the old panel, fills the model, then builds a fresh QML
 * window with its own form object and places it. The model is shared by successive panels, while
 * the button actions belong to the form, so a replaced panel cannot run its successor's actions. A
 * press goes through the form, which hides its panel and then calls the action. Hidden panels are
 * deleted later by the event loop, or by the destructor if that comes first.
 */
#include "meetings/MeetingCard.h"

#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "base/Settings.h"
#include "base/ShownNames.h"
#include "meetings/CardPlace.h"
#include "platform/screen/WindowSharing.h"
#include "platform/windows/WindowList.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

const QString demoPNGKey = u"KestMeetingDemoPNG"_s;

// For the log only: a recording card for Zoom with the note gives recording("Zoom", screenNote:
// true).
QString describe(const MeetingCardContent& c)
{
    switch (c.kind) {
    case MeetingCardContent::Kind::ask: return u"ask(\""_s + c.app + u"\")"_s;
    case MeetingCardContent::Kind::recording:
        return u"recording(\""_s + c.app + u"\", screenNote: "_s + (c.screenNote ? u"true"_s : u"false"_s) + u")"_s;
    case MeetingCardContent::Kind::ending: return u"ending(\""_s + c.app + u"\")"_s;
    }
    return {};
}

}  // namespace

// --- Model ---

void MeetingCardModel::setContent(const MeetingCardContent& content)
{
    if (content_ == content)
        return;
    content_ = content;
    // The title and kind follow the first signal, the subtitle the second, because it depends on
    // the seconds as well. The content is stored before either, since bindings read it back at
    // once.
    emit contentChanged();
    emit changed();
}

void MeetingCardModel::setSecondsLeft(int seconds)
{
    if (secondsLeft_ == seconds)
        return;
    secondsLeft_ = seconds;
    // contentChanged stays silent here: a countdown step alters only the subtitle and the number.
    emit changed();
}

QString MeetingCardModel::kindName() const
{
    switch (content_.kind) {
    case MeetingCardContent::Kind::ask: return u"ask"_s;
    case MeetingCardContent::Kind::recording: return u"recording"_s;
    case MeetingCardContent::Kind::ending: return u"ending"_s;
    }
    return {};
}

QString MeetingCardModel::title() const
{
    switch (content_.kind) {
    case MeetingCardContent::Kind::ask: return tr("%1 会议开始了").arg(ShownNames::inLine(content_.app));
    case MeetingCardContent::Kind::recording: return tr("正在录 %1 会议").arg(ShownNames::inLine(content_.app));
    case MeetingCardContent::Kind::ending: return tr("会议好像结束了");
    }
    return {};
}

QString MeetingCardModel::subtitle() const
{
    switch (content_.kind) {
    case MeetingCardContent::Kind::ask: return tr("录下这个会议的声音和你的麦克风。");
    case MeetingCardContent::Kind::recording:
        return content_.screenNote ? tr("自动开始的录制只录声音，不录屏幕。") : tr("录下会议的声音和你的麦克风。");
    // With secondsLeft_ at 12 this reads "12 秒后停止录制。", and each changed() makes the binding ask
    // again.
    case MeetingCardContent::Kind::ending: return tr("%1 秒后停止录制。").arg(secondsLeft_);
    }
    return {};
}

// --- Form ---

MeetingCardForm::MeetingCardForm(std::function<void()> primary, std::function<void()> secondary, QObject* parent)
    : QObject(parent), primary_(std::move(primary)), secondary_(std::move(secondary))
{
}

void MeetingCardForm::run(std::function<void()>& action)
{
    // Taken first: a second press of the same form does nothing more.
    std::function<void()> taken = std::exchange(action, nullptr);
    // Both actions go, not just the pressed one: after a primary press, a late secondary press
    // finds nothing to run.
    primary_ = nullptr;
    secondary_ = nullptr;
    // Hidden before the action runs, so a card the action itself shows is not taken down by this
    // press.
    if (hide_)
        hide_();
    // Empty after close(), after an earlier press, or when the form was given no such action, as
    // with the recording card's primary.
    if (taken)
        taken();
}

void MeetingCardForm::primary() { run(primary_); }
void MeetingCardForm::secondary() { run(secondary_); }

// Closing is not declining: an empty action goes through run(), so the panel hides and both stored
// actions are dropped uncalled.
void MeetingCardForm::close()
{
    std::function<void()> none;
    run(none);
}

// --- Card ---

MeetingCard& MeetingCard::shared()
{
    // Never deleted, so no destructor runs during static destruction, when the application object
    // may already be gone.
    static auto* card = new MeetingCard;
    return *card;
}

MeetingCard::MeetingCard(QObject* parent) : QObject(parent)
{
    closeTimer_.setSingleShot(true);
    connect(&closeTimer_, &QTimer::timeout, this, &MeetingCard::hide);
}

MeetingCard::~MeetingCard()
{
    // Before the model goes: the panels' bindings read it.
    delete panel_.data();
    // These are hidden but may still await their deferred deletion; entries already deleted are
    // null, which delete ignores.
    for (const QPointer<QQuickWindow>& p : std::as_const(leaving_))
        delete p.data();
}

QQmlEngine& MeetingCard::engine()
{
    // An engine of its own: the card outlives any window's.
    if (!engine_)
        engine_ = std::make_unique<QQmlEngine>();
    return *engine_;
}

// When the time runs out, the timer calls hide() directly, so neither onRecord nor onDecline is
// called.
void MeetingCard::showAsk(const QString& app, const std::optional<QRect>& window, std::function<void()> onRecord,
                          std::function<void()> onDecline)
{
    show({MeetingCardContent::Kind::ask, app, false}, window, std::move(onRecord), std::move(onDecline), askCloseMs);
}

void MeetingCard::showRecording(const QString& app, bool screenNote, const std::optional<QRect>& window,
                                std::function<void()> onDiscard)
{
    show({MeetingCardContent::Kind::recording, app, screenNote}, window, nullptr, std::move(onDiscard),
         recordingCloseMs);
}

// Called again for each countdown step. Only the first call builds a panel; going from 12 to 11
// just updates the model, and the later onKeep is dropped, so the first one must stay valid for
// the whole countdown.
void MeetingCard::showEnding(const QString& app, int secondsLeft, std::function<void()> onKeep)
{
    model_.setSecondsLeft(secondsLeft);
    if (isShowingEnding())
        return;  // the countdown text follows the model
    // No closing time: the panel stays until a press or a call to hide().
    show({MeetingCardContent::Kind::ending, app, false}, std::nullopt, std::move(onKeep), nullptr, std::nullopt);
}

bool MeetingCard::isShowingEnding() const
{
    // The model keeps its last content after hiding, so the kind alone would still say "ending"
    // with no panel up.
    return panel_ && model_.content().kind == MeetingCardContent::Kind::ending;
}

void MeetingCard::hide()
{
    closeTimer_.stop();
    if (QQuickWindow* panel = panel_.data()) {
        // Cleared first, so code that runs while the window hides already sees no current panel.
        panel_.clear();
        panel->hide();
        panel->deleteLater();  // its form may be running the press that hid it
        // Drops the entries whose windows are gone, or the list would grow with each card shown.
        leaving_.removeIf([](const QPointer<QQuickWindow>& p) { return p.isNull(); });
        leaving_.append(panel);
    }
}

void MeetingCard::show(const MeetingCardContent& content, const std::optional<QRect>& window,
                       std::function<void()> primary, std::function<void()> secondary, std::optional<int> hideAfterMs)
{
    // Before the model changes, so the old panel is not seen with the new text; this also stops
    // the old form's timer, which could otherwise close the new panel early.
    hide();
    model_.setContent(content);

    const QPointer<MeetingCard> self(this);
    auto* form = new MeetingCardForm(std::move(primary), std::move(secondary));
    QQmlComponent component(&engine(), QUrl(u"qrc:/qt/qml/Orlatch/Meetings/MeetingCardView.qml"_s));
    QObject* made = component.createWithInitialProperties({{u"vm"_s, QVariant::fromValue<QObject*>(&model_)},
                                                           {u"form"_s, QVariant::fromValue<QObject*>(form)}});
    auto* panel = qobject_cast<QQuickWindow*>(made);
    // Also taken when the QML root is something other than a window. The form has no parent yet,
    // so it is deleted by hand, and its actions go with it.
    if (!panel) {
        AppLog::error(u"meeting card: "_s + component.errorString());
        delete made;
        delete form;
        return;
    }
    // Keeps the QML engine's garbage collector from deleting the panel; hide() and the destructor
    // do that.
    QQmlEngine::setObjectOwnership(panel, QQmlEngine::CppOwnership);
    form->setParent(panel);
    // A press on a panel that was replaced meanwhile still runs its own action, and hides no newer panel.
    form->setHide([self, shownPanel = QPointer<QQuickWindow>(panel)] {
        if (self && shownPanel && self->panel_ == shownPanel)
            self->hide();
    });
    // Above other windows without taking focus; the window manager keeps it off the taskbar.
    panel->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    const QSize size(panel->width(), panel->height());

    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint origin = panel->position();
    if (window && !screens.isEmpty()) {
        QList<QRect> frames;
        for (const QScreen* s : screens)
            frames.append(s->availableGeometry());
        origin = CardPlace::origin(*window, size, frames);
        // From here the screen serves only the log line; it may be null, which is logged as "?".
        screen = QGuiApplication::screenAt(origin);
    } else if (screen) {
        origin = CardPlace::corner(screen->availableGeometry(), size);
    }
    panel->setPosition(origin);
    WindowSharing::keepOutOfCapture(*panel);
    panel->show();
    // On every desktop, as a floating panel joins every space; the id is an X window's only under xcb.
    if (QGuiApplication::platformName() == u"xcb"_s)
        WindowList().keepOnAllDesktops(quint32(panel->winId()));

    AppLog::info(u"meeting card "_s + describe(content) + u" on "_s + (screen && !screen->name().isEmpty() ? screen->name() : u"?"_s)
                 + (window ? u" by the meeting window"_s : QString()) + u" at "_s + QString::number(origin.x())
                 + u","_s + QString::number(origin.y()) + u", visible "_s
                 + (panel->isVisible() ? u"true"_s : u"false"_s));
    // Set before shown() is emitted, so a listener can already read panel().
    panel_ = panel;
    emit shown();

    if (capturable) {
        if (const auto path = Settings::standard().string(demoPNGKey)) {
            // The picture is of whichever panel is current half a second later; if none is,
            // writePNG() returns false.
            QTimer::singleShot(500, this, [self, path = *path] {
                if (self)
                    self->writePNG(path);
            });
        }
    }
    if (hideAfterMs && !capturable) {
        closeTimer_.setInterval(*hideAfterMs);
        closeTimer_.start();
    }
}

bool MeetingCard::writePNG(const QString& path) const
{
    if (!panel_)
        return false;
    // Only inside the app's own folder: a setting must not choose where the app writes.
    const QDir root(AppPaths::defaultRoot());
    // With a root of /a/data, "shots/card.png" becomes /a/data/shots/card.png, while "../card.png"
    // becomes /a/card.png and is refused.
    const QString target = QDir::cleanPath(root.absoluteFilePath(path));
    const QString rootPath = QDir::cleanPath(root.absolutePath());
    // The added slash matters: without it /a/data2/card.png would pass as inside /a/data.
    if (!target.startsWith(rootPath + u'/') || !target.endsWith(u".png"_s, Qt::CaseInsensitive)) {
        AppLog::error(u"meeting card picture not written: outside the app's folder"_s);
        return false;
    }
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // A link in the way could lead outside: the folder itself must resolve inside.
    const QString canonicalRoot = QFileInfo(rootPath).canonicalFilePath();
    // A canonical path exists only for a folder that exists, so this must follow mkpath().
    const QString canonicalFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (canonicalRoot.isEmpty() || (canonicalFolder != canonicalRoot && !canonicalFolder.startsWith(canonicalRoot + u'/'))
        || info.isSymLink()) {
        AppLog::error(u"meeting card picture not written: outside the app's folder"_s);
        return false;
    }
    const QImage image = panel_->grabWindow();
    return !image.isNull() && image.save(target, "PNG");
}
