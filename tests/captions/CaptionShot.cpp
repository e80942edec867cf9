// Opens the caption window over a scripted English recording, translated into
// Spanish by Apertium, and saves the panel as a PNG:
//   orlatch_caption_shot <light|dark> <original|both> <width> <height> <out.png>
// Run under an X server (the test starts its own).
#include "base/Settings.h"
#include "captions/CaptionWindow.h"
#include "platform/translate/ApertiumTranslator.h"
#include "ui/kit/Theme.h"

#include "CaptionTesting.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QImage>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

Q_IMPORT_QML_PLUGIN(Orlatch_KitPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_CaptionsPlugin)

using namespace Qt::StringLiterals;

namespace {

// The desktop the window manager keeps the window on (0xFFFFFFFF: all of them), or -1.
qint64 windowDesktop(QWindow& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return -1;
    xcb_connection_t* c = x11->connection();
    const char* name = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return -1;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window.winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::free(atom);
    qint64 desktop = -1;
    if (reply && xcb_get_property_value_length(reply) == 4)
        desktop = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return desktop;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: orlatch_caption_shot <light|dark> <original|both> <width> <height> <out.png>\n");
        return 2;
    }
    Theme::instance()->setDark(args.at(1) == u"dark"_s);
    QTemporaryDir home;
    Settings settings(home.filePath(u"settings.json"_s));
    CaptionPrefs prefs;
    prefs.mode = TranscriptLanguages::from(args.at(2)).value_or(TranscriptLanguage::both);
    prefs.target = u"es"_s;
    prefs.frame = std::vector<double>{40, 40, args.at(3).toDouble(), args.at(4).toDouble()};
    CaptionPrefs::save(prefs, CaptionPrefs{}, settings);

    ApertiumTranslator apertium;
    ScriptedRecorder recorder;
    CaptionWindow window(settings, apertium);
    window.bind(recorder);
    recorder.begin(u"en-US"_s);
    window.open();
    if (!window.isOpen())
        return 1;
    recorder.addSegment(u"Good morning, and thank you for coming."_s);
    recorder.addSegment(u"The cat is on the table."_s);
    recorder.addSegment(u"Where is the station?"_s);
    recorder.setVolatile(u"And once we moved the permission step to the end"_s);

    // Once the three lines are translated (or at once for the original alone), a few frames later.
    int frames = 0;
    QObject::connect(window.panel(), &QQuickWindow::frameSwapped, &app, [&] {
        const bool ready = prefs.mode == TranscriptLanguage::original || window.translator().translations().size() == 3;
        if (ready && ++frames == 3) {
            const QImage shot = window.panel()->grabWindow();
            std::printf("desktop=%lld\nopaque=%d\n", windowDesktop(*window.panel()),
                        window.panel()->color().alpha() == 255 ? 1 : 0);
            std::fflush(stdout);
            app.exit(shot.save(args.at(5)) ? 0 : 1);
        } else {
            window.panel()->requestUpdate();
        }
    });
    QTimer::singleShot(90'000, &app, [&] { app.exit(3); });  // a busy machine translates and draws slowly
    return app.exec();
}
