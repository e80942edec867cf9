/*
 * Computes on demand what the caption panel displays and passes its controls' actions on to the
 * caption window. Apart from the list of offered targets it stores nothing: each getter reads the
 * window, its translator, its recorder or its hover state at the time of the call. Changes in
 * these arrive as one shared changed() signal, after which bound properties are read again. The
 * X11 helpers at the end stand apart from this; they talk to the X server over Qt's own connection
 * and do nothing on another platform.
 */
#include "captions/CaptionView.h"

#include "base/Settings.h"
#include "captions/CaptionWindow.h"
#include "captions/TranslationLanguages.h"
#include "platform/translate/Translator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QVariantMap>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {


// Null unless Qt runs on its xcb platform, as under Wayland; callers must check. The connection
// belongs to Qt and must not be closed here.
xcb_connection_t* x11()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        return nullptr;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create the atom if nobody has yet. Each call waits for a round trip
    // to the server.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb replies are allocated with malloc and belong to the caller; freeing null after a failed
    // request is harmless.
    std::free(reply);
    return a;
}

}  // namespace

// The window is kept by reference and must outlive this object. The connections end by themselves
// when either side is destroyed.
CaptionView::CaptionView(CaptionWindow& window, QObject* parent)
    : QObject(parent)
    , window_(window)
{
    auto& t = window.translator();
    connect(&window, &CaptionWindow::linesChanged, this, &CaptionView::changed);
    connect(&window, &CaptionWindow::prefsChanged, this, &CaptionView::changed);
    connect(&t, &LiveCaptionTranslator::stateChanged, this, &CaptionView::changed);
    connect(&t, &LiveCaptionTranslator::translationsChanged, this, &CaptionView::changed);
    connect(&window.hover(), &CaptionHover::insideChanged, this, &CaptionView::changed);
    loadTargets();
}

std::vector<CaptionLine> CaptionView::captionLines() const
{
    return LiveCaptions::lines(window_.segments(), window_.volatileText(), window_.translator().translations(),
                               window_.showsTranslation(), 3);
}

std::vector<CaptionView::LineLook> CaptionView::looks() const
{
    const bool shown = window_.showsTranslation();
    const TranscriptLanguage mode = window_.prefs().mode;
    const double size = window_.prefs().fontSize;
    std::vector<LineLook> out;
    for (const CaptionLine& line : captionLines()) {
        LineLook look{line};
        const bool hasTranslation = line.translation.has_value();
        // In translated mode the original stays until its translation has arrived, so a new line
        // is never blank in the meantime.
        look.showsOriginal = !(mode == TranscriptLanguage::translated && shown && hasTranslation);
        look.showsTranslation = shown && hasTranslation;
        // Depends on the mode, not on the line's own translation, so the original doesn't change
        // size when its translation comes in. At size 24 it is drawn at 18.72.
        const bool reduced = mode == TranscriptLanguage::both && shown;
        look.originalSize = reduced ? size * 0.78 : size;
        // A live line's 0.6 takes precedence over the reduced 0.78.
        look.originalOpacity = line.live ? 0.6 : (reduced ? 0.78 : 0.97);
        out.push_back(look);
    }
    return out;
}

// The map keys are the names the QML reads. A missing translation becomes an empty string, and
// showsTranslation tells whether there is one to draw.
QVariantList CaptionView::lines() const
{
    QVariantList out;
    for (const LineLook& look : looks())
        out.append(QVariantMap{{u"id"_s, look.line.id},
                               {u"original"_s, look.line.original},
                               {u"translation"_s, look.line.translation.value_or(QString())},
                               {u"live"_s, look.line.live},
                               {u"showsOriginal"_s, look.showsOriginal},
                               {u"showsTranslation"_s, look.showsTranslation},
                               {u"originalSize"_s, look.originalSize},
                               {u"originalOpacity"_s, look.originalOpacity}});
    return out;
}

QString CaptionView::placeholder() const
{
    const Recorder* recorder = window_.recorder();
    // Asked before the phase, so a pause wins even if the phase still says recording. The recorder
    // may be null, in which case only the demonstration decides between the last two texts.
    if (recorder && recorder->paused())
        return tr("已暂停");
    if (recorder && recorder->phase() == Recorder::Phase::recording)
        return tr("等对方开口…");
    return window_.showsDemo() ? tr("等对方开口…") : tr("开始录制后，这里显示正在讲的话");
}

std::optional<CaptionView::StatusNote> CaptionView::statusNote() const
{
    // Without a translation on display, its troubles are of no interest.
    if (window_.prefs().mode == TranscriptLanguage::original)
        return std::nullopt;
    using Kind = LiveCaptionTranslator::State::Kind;
    const auto& state = window_.translator().state();
    auto name = [](const QString& id) { return TranslationLanguages::displayName(id); };
    switch (state.kind) {
    case Kind::needsDownload:
        // The only note with a button. The two-argument arg() fills both places in one pass, so a
        // percent sign in a name is not taken for a placeholder.
        return StatusNote{tr("翻译要先下载「%1→%2」语言包").arg(name(state.source), name(state.target)), true};
    case Kind::unsupported:
        // Source and target being the same language also arrives as unsupported, but gets its own
        // wording, since nothing is lacking on the computer.
        if (TranslationLanguages::sameLanguage(state.source, state.target))
            return StatusNote{tr("录音本来就是这种语言，只显示原文"), false};
        return StatusNote{tr("这台电脑上的翻译暂不支持从「%1」翻成「%2」，只显示原文").arg(name(state.source), name(state.target)),
                          false};
    case Kind::failed: return StatusNote{tr("翻译出错了，先只显示原文；换一次语言可以重试"), false};
    // These kinds need no word to the user. As there is no default label, a compiler can warn when
    // a new kind is not handled.
    case Kind::idle:
    case Kind::checking:
    case Kind::ready: break;
    }
    return std::nullopt;
}

bool CaptionView::showsControls() const
{
    // The setting keeps the controls visible wherever the pointer is.
    return window_.hover().inside() || Settings::standard().boolValue(u"KestCaptionControls"_s, false);
}

double CaptionView::fontSize() const { return window_.prefs().fontSize; }
double CaptionView::backdropOpacity() const { return window_.prefs().opacity; }
QString CaptionView::mode() const { return TranscriptLanguages::rawValue(window_.prefs().mode); }
bool CaptionView::showsTargetMenu() const { return window_.prefs().mode != TranscriptLanguage::original; }

QString CaptionView::targetLabel() const
{
    const auto target = window_.targetLanguage();
    return target ? TranslationLanguages::displayName(*target) : tr("翻译成");
}

QStringList CaptionView::menuTargets() const
{
    // While the source is unknown it is taken to be English, so English is missing from the menu.
    const QString source = window_.sourceLanguage().value_or(u"en"_s);
    QStringList out;
    for (const QString& id : targets_)
        if (!TranslationLanguages::sameLanguage(id, source))
            out.append(id);
    return out;
}

QVariantList CaptionView::targetItems() const
{
    const auto current = window_.targetLanguage();
    QVariantList out;
    for (const QString& id : menuTargets()) {
        // The mark is part of the label text; with no current target, no entry gets one.
        const QString name = TranslationLanguages::displayName(id);
        out.append(QVariantMap{{u"id"_s, id}, {u"label"_s, current == id ? u"✓ "_s + name : name}});
    }
    return out;
}

// The property is CONSTANT, so this list must not depend on state; the current mode is read from
// mode instead. The strings must be ones TranscriptLanguages::from() accepts, or setMode() ignores
// the choice.
QVariantList CaptionView::modeItems() const
{
    return {QVariantMap{{u"mode"_s, u"original"_s}, {u"label"_s, tr("原文")}},
            QVariantMap{{u"mode"_s, u"both"_s}, {u"label"_s, tr("双语")}},
            QVariantMap{{u"mode"_s, u"translated"_s}, {u"label"_s, tr("译文")}}};
}

void CaptionView::loadTargets()
{
    if (!targets_.isEmpty())
        return;
    const QStringList supported = window_.engine().supportedLanguages();
    for (const QString& id : TranslationLanguages::targets()) {
        // Identifiers starting with zh must be listed by the engine exactly; for the others the
        // same language is enough. The break keeps a target from being added twice when several
        // supported entries match it. The order is that of TranslationLanguages::targets().
        for (const QString& s : supported)
            if (s == id || (!id.startsWith(u"zh"_s) && TranslationLanguages::sameLanguage(s, id))) {
                targets_.append(id);
                break;
            }
    }
    if (targets_.isEmpty())
        targets_ = TranslationLanguages::targets();
}

void CaptionView::setMode(const QString& raw)
{
    // An unknown name leaves the mode as it is.
    if (const auto mode = TranscriptLanguages::from(raw))
        window_.setMode(*mode);
}

void CaptionView::setTarget(const QString& target) { window_.setTarget(target); }
// The steps clamp by themselves, so at a limit setPrefs() simply gets an equal value.
void CaptionView::smallerText() { window_.setPrefs(window_.prefs().smallerText()); }
void CaptionView::largerText() { window_.setPrefs(window_.prefs().largerText()); }
void CaptionView::lighterBackdrop() { window_.setPrefs(window_.prefs().lessOpaque()); }
void CaptionView::darkerBackdrop() { window_.setPrefs(window_.prefs().moreOpaque()); }
void CaptionView::closeByUser() { window_.close(true); }
void CaptionView::requestDownload() { window_.translator().requestDownload(); }
void CaptionView::resize(bool ended) { window_.resize(ended); }
void CaptionView::pointerEntered() { window_.hover().enter(); }
void CaptionView::pointerLeft() { window_.hover().leave(); }

bool CaptionView::x11Compositing()
{
    xcb_connection_t* c = x11();
    if (!c)
        return false;
    // The selection's name ends in the screen number, so this asks about screen 0 only.
    const xcb_atom_t cm = atom(c, "_NET_WM_CM_S0");
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, cm), nullptr);
    // A failed request counts as no compositing, the same as a selection without an owner.
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

void CaptionView::makeSticky(QWindow& window)
{
    xcb_connection_t* c = x11();
    if (!c)
        return;
    // winId() creates the native window if there is none yet, so this also works before the first
    // show.
    const auto id = xcb_window_t(window.winId());
    // Every desktop: _NET_WM_DESKTOP 0xFFFFFFFF, and the sticky state for window managers that read it.
    const uint32_t all = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &all);
    const xcb_atom_t states[] = {atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_ABOVE"),
                                 atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Before mapping, the property can be written directly, and the window manager reads it when
    // the window appears. Replace mode overwrites the whole list of states, so all four go in
    // together.
    if (!window.isVisible())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 4, states);
    else {
        // A mapped window asks the window manager through the root window.
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        for (xcb_atom_t state : states) {
            // Zeroed because all 32 bytes are sent; the unused second state in data32[2] must be
            // 0.
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = id;
            event.type = atom(c, "_NET_WM_STATE");
            event.data.data32[0] = 1;  // add
            event.data.data32[1] = state;
            // Marks the request as coming from a normal application; data32[1] of the desktop
            // message below does the same.
            event.data.data32[3] = 1;
            xcb_send_event(c, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_client_message_event_t desktop{};
        desktop.response_type = XCB_CLIENT_MESSAGE;
        desktop.format = 32;
        desktop.window = id;
        desktop.type = atom(c, "_NET_WM_DESKTOP");
        desktop.data.data32[0] = all;
        desktop.data.data32[1] = 1;
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&desktop));
    }
    // Requests wait in xcb's buffer, and nothing after the last one asks for a reply that would
    // push it out.
    xcb_flush(c);
}
