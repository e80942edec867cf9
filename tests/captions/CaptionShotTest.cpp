#include "platform/hotkeys/XServer.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

QImage shoot(const XServer& display, const QString& appearance, const QString& mode, QSize size,
             QByteArray* output = nullptr)
{
    // A folder of this call's own: the tests of this program run side by side and take the same looks.
    const QTemporaryDir folder;
    const QString out = folder.filePath(u"captions-%1-%2-%3x%4.png"_s.arg(appearance, mode)
                                            .arg(size.width())
                                            .arg(size.height()));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display.display()));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORLATCH_CAPTION_SHOT),
                  {appearance, mode, QString::number(size.width()), QString::number(size.height()), out});
    EXPECT_TRUE(program.waitForFinished(120'000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    if (output)
        *output = program.readAllStandardOutput();
    return QImage(out);
}

// Share of pixels bright enough to be text.
double textShare(const QImage& image)
{
    qint64 bright = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 160)
                ++bright;
    return double(bright) / (double(image.width()) * image.height());
}

}  // namespace

// Two sizes, one and two languages, light and dark desktops: the panel draws
// white text on its black backdrop in every case, and the bilingual one more of it.
TEST(CaptionShotTest, ThePanelDrawsTheLiveLinesInEveryLook)
{
    XServer display;
    ASSERT_TRUE(display.isRunning());
    for (const QSize size : {QSize(900, 160), QSize(480, 260)}) {
        double original = 0;
        for (const QString& appearance : {u"light"_s, u"dark"_s}) {
            QByteArray output;
            const QImage one = shoot(display, appearance, u"original"_s, size, &output);
            EXPECT_TRUE(output.contains("opaque=1")) << output.toStdString();
            const QImage two = shoot(display, appearance, u"both"_s, size);
            ASSERT_FALSE(one.isNull());
            ASSERT_FALSE(two.isNull());
            EXPECT_EQ(one.size(), size);
            // No compositor runs on this display: the window is opaque, its backdrop black to the corner.
            EXPECT_EQ(qGray(one.pixel(1, 1)), 0);
            EXPECT_GT(textShare(one), 0.005);
            EXPECT_GT(textShare(two), textShare(one));
            if (appearance == u"light"_s)
                original = textShare(one);
            else
                EXPECT_NEAR(textShare(one), original, 0.002);  // fixed colours: the desktop's look does not matter
        }
    }
}

// Under a window manager the panel stays on every desktop.
TEST(CaptionShotTest, ThePanelIsOnEveryDesktop)
{
    XServer display;
    ASSERT_TRUE(display.isRunning());
    QProcess wm;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display.display()));
    wm.setProcessEnvironment(env);
    wm.start(u"openbox"_s, {u"--sm-disable"_s});
    ASSERT_TRUE(wm.waitForStarted());
    QProcess probe;
    probe.setProcessEnvironment(env);
    // openbox is up once it owns the screen's window-manager selection.
    const QDeadlineTimer deadline(10'000);
    bool managed = false;
    while (!managed && !deadline.hasExpired()) {
        probe.start(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
        probe.waitForFinished();
        managed = probe.readAllStandardOutput().contains("window id");
    }
    ASSERT_TRUE(managed);
    QByteArray output;
    const QImage shot = shoot(display, u"dark"_s, u"both"_s, QSize(600, 160), &output);
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(output.contains("desktop=4294967295")) << output.toStdString();
    wm.terminate();
    wm.waitForFinished();
}

// With a compositing manager the panel is translucent: the desktop shows through its corners.
TEST(CaptionShotTest, TranslucentWhereACompositorRuns)
{
    XServer display;
    ASSERT_TRUE(display.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display.display()));
    QProcess compositor;
    compositor.setProcessEnvironment(env);
    compositor.start(u"xcompmgr"_s, {});
    ASSERT_TRUE(compositor.waitForStarted());
    // The compositor takes its selection a moment after it starts.
    QByteArray output;
    for (int attempt = 0; attempt < 10 && !output.contains("opaque=0"); ++attempt)
        shoot(display, u"dark"_s, u"both"_s, QSize(600, 160), &output);
    EXPECT_TRUE(output.contains("opaque=0")) << output.toStdString();
    compositor.terminate();
    compositor.waitForFinished();
}
