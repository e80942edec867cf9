/*
 * Keeps the floating caption panel in step with the recorder, the saved preferences and the live
 * translator. Recorder signals arrive in phaseChanged and segmentsArrived, which announce
 * linesChanged and pass new segments on for translation. A language pair is set up by
 * syncTranslator, which waits for the translator and then sends the segments held at that moment;
 * later segments go straight to it while it is ready. Preference changes run through setPrefs,
 * which stores and announces them. panel_ alone tells whether the window is open, and demo_, once
 * set, replaces the recorder when segments, live text and source language are read.
 */
#include "captions/CaptionWindow.h"

#include "base/Settings.h"
#include "captions/CaptionView.h"
#include "captions/TranslationLanguages.h"
#include "core/AppLog.h"
#include "platform/screen/WindowSharing.h"
#include "platform/translate/Translator.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
double roundAway(double x) { return std::round(x); }

const std::vector<TranscriptSegment>& demoSegments()
{
    static const std::vector<TranscriptSegment> segments = {
        {0, 4, u"So the first thing we did was look at where people actually drop off."_s},
        {4, 9, u"It turned out most of them never got past the second screen of the setup."_s}};
    return segments;
}

}  // namespace

CaptionWindow::CaptionWindow(Settings& settings, Translator& translator, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , engineTranslator_(translator)
    , prefs_(CaptionPrefs::load(settings))
    , translator_(std::make_unique<LiveCaptionTranslator>(translator))
{
    // Single shot, so one quiet period after a move gives one save.
    saveFrameTask_.setSingleShot(true);
    saveFrameTask_.setTimerType(Qt::PreciseTimer);
    connect(&saveFrameTask_, &QTimer::timeout, this, &CaptionWindow::saveFrame);
    // The callback is looked up when called, not now, so the app may set showRecordPage after
    // construction.
    translator_->showRecordPage = [this] {
        if (showRecordPage)
            showRecordPage();
    };
    translator_->currentSegments = [this] { return segments(); };
    // The record pane's translation task is ours here: the install runs as soon as it is asked for.
    connect(translator_.get(), &LiveCaptionTranslator::downloadChanged, this, [this] {
        // downloadChanged also fires when a request is cleared; download() is empty then and
        // nothing is started.
        if (const auto pair = translator_->download())
            runDownload(pair->source, pair->target);
    });
}

CaptionWindow::~CaptionWindow()
{
    // The QPointer is null if the window has already been destroyed. Deleting the window also
    // deletes the view, which open() made its child.
    if (panel_)
        delete panel_.data();
}

CaptionWindow& CaptionWindow::shared()
{
    static CaptionWindow* window = new CaptionWindow(Settings::standard(), Translator::shared());
    return *window;
}

void CaptionWindow::setPrefs(const CaptionPrefs& prefs)
{
    // The old values are kept because save() takes both sets. prefs_ changes before the signal, so
    // listeners read the new values, and the equality check stops a listener that sets the same
    // values from looping.
    const CaptionPrefs old = prefs_;
    if (old == prefs)
        return;
    prefs_ = prefs;
    CaptionPrefs::save(prefs_, old, settings_);
    emit prefsChanged();
}

bool CaptionWindow::showsTranslation() const
{
    return prefs_.mode != TranscriptLanguage::original &&
           translator_->state().kind == LiveCaptionTranslator::State::Kind::ready;
}

std::vector<TranscriptSegment> CaptionWindow::segments() const
{
    if (demo_)
        return demo_->segments;
    return recorder_ ? recorder_->segments() : std::vector<TranscriptSegment>{};
}

QString CaptionWindow::volatileText() const
{
    if (demo_)
        return demo_->volatileText;
    // Read by property name; if the recorder has no such property, the invalid QVariant turns into
    // an empty string.
    return recorder_ ? recorder_->property("volatileText").toString() : QString();
}

std::optional<QString> CaptionWindow::sourceLanguage() const
{
    if (demo_)
        return u"en"_s;
    if (recorder_)
        if (const auto current = recorder_->current())
            return TranslationLanguages::source(current->locale);
    return std::nullopt;
}

std::optional<QString> CaptionWindow::targetLanguage() const
{
    const auto source = sourceLanguage();
    // With no source there is nothing to compare against, so the saved choice is returned as it
    // is, even if empty.
    if (!source)
        return prefs_.target;
    // A saved target in the spoken language is passed over for the default. Source "en", saved
    // "en" and preferred "de-DE" give "de".
    if (prefs_.target && !TranslationLanguages::sameLanguage(*prefs_.target, *source))
        return prefs_.target;
    return TranslationLanguages::defaultTarget(*source, TranslationLanguages::preferredLanguage());
}

void CaptionWindow::bind(Recorder& recorder)
{
    recorder_ = &recorder;
    // Remembering the present phase makes phaseChanged ignore a first signal that brings no
    // change.
    lastPhase_ = recorder.phase();
    connect(&recorder, &Recorder::phaseChanged, this, &CaptionWindow::phaseChanged);
    connect(&recorder, &Recorder::segmentsChanged, this, &CaptionWindow::segmentsArrived);
    // The recording engine's own published values, found by name.
    for (const char* signal : {"volatileTextChanged()", "pausedChanged()", "currentChanged()"})
        if (const int index = recorder.metaObject()->indexOfSignal(signal); index >= 0)
            connect(&recorder, recorder.metaObject()->method(index), this,
                    metaObject()->method(metaObject()->indexOfSignal("linesChanged()")));
}

void CaptionWindow::phaseChanged()
{
    if (!recorder_)
        return;
    const Recorder::Phase phase = recorder_->phase();
    if (lastPhase_ == phase)
        return;
    lastPhase_ = phase;
    emit linesChanged();
    switch (phase) {
    // close(false) leaves openWhileRecording on, so the panel comes back with the next recording.
    case Recorder::Phase::idle:
        if (isOpen())
            close(false);
        translator_->reset();
        break;
    case Recorder::Phase::recording:
        // open() syncs the translator itself, so the other branch serves a panel that is already
        // open.
        if (prefs_.openWhileRecording && !isOpen() && !recorder_->property("withoutLiveText").toBool())
            open();
        else if (isOpen())
            syncTranslator();
        break;
    case Recorder::Phase::preparing:
    case Recorder::Phase::finishing: break;
    }
}

void CaptionWindow::segmentsArrived()
{
    emit linesChanged();
    // The whole list can be passed each time, because translate() skips lines already translated
    // or under way.
    if (isOpen() && showsTranslation() && recorder_)
        translator_->translate(recorder_->segments());
}

QRectF CaptionWindow::defaultFrame(const std::optional<QRectF>& screen)
{
    // With the fallback area of 1440 by 900, 70 percent is 1008, capped to 900; x is 720 - 450 =
    // 270 and y is 900 - 60 - 160 = 680.
    const QRectF area = screen.value_or(QRectF(0, 0, 1440, 900));
    const double width = std::min(roundAway(0.7 * area.width()), 900.0);
    const double x = roundAway(area.center().x() - width / 2);
    // 60 points above the bottom of the usable area (Qt's y grows downwards).
    const double height = 160;
    return QRectF(x, area.bottom() - 60 - height, width, height);
}

QRectF CaptionWindow::openingFrame(const std::optional<std::vector<double>>& saved, const std::vector<QRectF>& screens)
{
    // The four numbers are x, y, width and height, as saveFrame writes them; a list of another
    // length is ignored.
    if (saved && saved->size() == 4) {
        const QRectF frame((*saved)[0], (*saved)[1], (*saved)[2], (*saved)[3]);
        if (frame.width() >= minWidth && frame.height() >= minHeight)
            for (const QRectF& screen : screens) {
                // At least 80 by 40 must lie on one screen. A frame starting at x 1400 on a screen
                // 1440 wide shows only 40 and is rejected.
                const QRectF common = frame.intersected(screen);
                if (!common.isEmpty() && common.width() >= 80 && common.height() >= 40)
                    return frame;
            }
    }
    return defaultFrame(screens.empty() ? std::nullopt : std::optional(screens.front()));
}

bool CaptionWindow::compositing()
{
    // Off X11 the platform name decides, and only "offscreen" counts as not compositing; on X11
    // the view is asked.
    if (QGuiApplication::platformName() != u"xcb"_s)
        return QGuiApplication::platformName() != u"offscreen"_s;
    return CaptionView::x11Compositing();
}

void CaptionWindow::open()
{
    if (panel_)
        return;
    std::vector<QRectF> screens;
    // The primary screen goes first because openingFrame falls back to the first entry.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.push_back(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            screens.push_back(s->availableGeometry());
    const QRectF frame = openingFrame(prefs_.frame, screens);

    // An engine given through setEngine is used if there is one; otherwise one is made on the
    // first opening and kept for later ones.
    if (!engine_) {
        ownEngine_ = std::make_unique<QQmlEngine>();
        engine_ = ownEngine_.get();
    }
    // The view has to exist before the component, which receives it as an initial property. It has
    // no parent yet, so the failure branch must delete it by hand.
    auto* view = new CaptionView(*this);
    QQmlComponent component(engine_, QUrl(u"qrc:/qt/qml/Orlatch/Captions/CaptionPanel.qml"_s));
    QObject* made = component.createWithInitialProperties({{u"view"_s, QVariant::fromValue(view)},
                                                           {u"translucent"_s, compositing()}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        AppLog::error(u"caption window could not be made: "_s + component.errorString());
        delete made;
        delete view;
        return;
    }
    // From here the window owns the view, and destroying the window frees both.
    view->setParent(window);
    window->setObjectName(panelName);
    window->setTitle(panelTitle);
    // The panel takes no keyboard focus, so typing stays in the window the user works in.
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window->setMinimumSize(QSize(int(minWidth), int(minHeight)));
    window->setGeometry(frame.toRect());
    panel_ = window;
    CaptionView::makeSticky(*window);
    WindowSharing::keepOutOfCapture(*window);
    window->show();
    CaptionView::makeSticky(*window);

    // Opening the panel also asks for it in later recordings; the demo leaves that preference
    // alone.
    if (!demo_ && !prefs_.openWhileRecording) {
        CaptionPrefs p = prefs_;
        p.openWhileRecording = true;
        setPrefs(p);
    }
    // Connected after setGeometry, so placing the panel does not itself schedule a save. Only
    // moves are watched, since resizeTo saves the size when a drag ends.
    frameObservers_.push_back(connect(window, &QWindow::xChanged, this, &CaptionWindow::scheduleFrameSave));
    frameObservers_.push_back(connect(window, &QWindow::yChanged, this, &CaptionWindow::scheduleFrameSave));
    emit openChanged();
    AppLog::info(u"caption window opened ("_s + TranscriptLanguages::rawValue(prefs_.mode) + u")"_s);
    // Has to come after panel_ is set, because syncTranslator does nothing without a panel.
    syncTranslator();
}

void CaptionWindow::close(bool byUser)
{
    // The timer and the observers go before the window is hidden, so hiding it cannot schedule
    // another save.
    saveFrameTask_.stop();
    for (const auto& c : frameObservers_)
        disconnect(c);
    frameObservers_.clear();
    if (panel_) {
        QQuickWindow* window = panel_;
        // Cleared first, so isOpen() is already false for listeners of openChanged. deleteLater
        // waits for the event loop, which lets a handler of the panel that led here return first.
        panel_ = nullptr;
        window->hide();
        window->deleteLater();
    }
    resizeStart_.reset();
    emit openChanged();
    hover_.reset();
    // Only a close by the user turns off opening with the next recording.
    if (byUser && prefs_.openWhileRecording) {
        CaptionPrefs p = prefs_;
        p.openWhileRecording = false;
        setPrefs(p);
    }
}

void CaptionWindow::toggle()
{
    if (isOpen())
        close(true);
    else
        open();
}

void CaptionWindow::showDemo()
{
    // Set before open(), which then leaves the preferences alone and finds a source language
    // without a recorder.
    demo_ = Demo{demoSegments(), u"And once we moved the permission step to the end"_s};
    emit linesChanged();
    open();
}

void CaptionWindow::setMode(TranscriptLanguage mode)
{
    // Read before setPrefs overwrites it. Switching between translated and both needs no sync, as
    // the prepared pair stays the same.
    const bool wasOriginal = prefs_.mode == TranscriptLanguage::original;
    CaptionPrefs p = prefs_;
    p.mode = mode;
    setPrefs(p);
    if (wasOriginal && mode != TranscriptLanguage::original)
        syncTranslator();
}

void CaptionWindow::setTarget(const QString& target)
{
    // The target is stored first because syncTranslator reads it back through targetLanguage();
    // reset() drops translations into the former target at once.
    CaptionPrefs p = prefs_;
    p.target = target;
    setPrefs(p);
    translator_->reset();
    syncTranslator();
}

void CaptionWindow::resize(bool ended) { resizeTo(QCursor::pos(), ended); }

void CaptionWindow::resizeTo(QPointF pointer, bool ended)
{
    if (!panel_)
        return;
    // The end of a drag saves the geometry of the last step and does not apply the final pointer
    // position.
    if (ended) {
        resizeStart_.reset();
        saveFrame();
        return;
    }
    // Each step is measured from the start of the drag, so clamping does not add up. From width
    // 900, a pointer 700 to the left gives 200, raised to 320; back at the start it gives 900
    // again.
    if (!resizeStart_)
        resizeStart_ = ResizeStart{pointer, QRectF(panel_->geometry())};
    const QRectF f = resizeStart_->frame;
    // The top-left corner stays; the bottom-right follows the pointer.
    const double width = std::max(minWidth, f.width() + (pointer.x() - resizeStart_->pointer.x()));
    const double height = std::max(minHeight, f.height() + (pointer.y() - resizeStart_->pointer.y()));
    panel_->setGeometry(QRectF(f.x(), f.y(), width, height).toRect());
}

void CaptionWindow::syncTranslator()
{
    // runSync dereferences both languages without checking, so it must be reached only through
    // these tests.
    if (!panel_ || prefs_.mode == TranscriptLanguage::original || !sourceLanguage() || !targetLanguage())
        return;
    runSync();
}

QCoro::Task<> CaptionWindow::runSync()
{
    // The window may be destroyed during the wait, so members are touched afterwards only through
    // this pointer.
    QPointer<CaptionWindow> self(this);
    const QString source = *sourceLanguage();
    const QString target = *targetLanguage();
    co_await translator_->prepare(source, target);
    // Segments are read after the wait, so lines that arrived meanwhile are included.
    if (self && self->showsTranslation())
        self->translator_->translate(self->segments());
    if (self)
        emit self->linesChanged();
}

QCoro::Task<> CaptionWindow::runDownload(QString source, QString target)
{
    QPointer<CaptionWindow> self(this);
    std::optional<QString> error;
    try {
        co_await engineTranslator_.prepareTranslation(source, target);
    } catch (const TranslationError& e) {
        error = e.text();
    }
    // Reported on success and on failure, since this call also clears the pending request.
    if (self)
        self->translator_->downloadFinished(error);
}

void CaptionWindow::scheduleFrameSave()
{
    // Each move restarts the 400 ms wait, so dragging the panel saves once it rests.
    saveFrameTask_.stop();
    saveFrameTask_.start(400);
}

void CaptionWindow::saveFrame()
{
    if (!panel_)
        return;
    const QRect g = panel_->geometry();
    CaptionPrefs p = prefs_;
    p.frame = std::vector<double>{double(g.x()), double(g.y()), double(g.width()), double(g.height())};
    setPrefs(p);
}
