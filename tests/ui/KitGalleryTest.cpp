/*
 * Compares the kit gallery's drawing with stored reference pictures, in light and in dark. For
 * each appearance a separate program draws the gallery on an X server the test starts and saves a
 * PNG, which differingShare() then holds against the reference. The same measure shows that the
 * two references differ from each other. With ORLATCH_UPDATE_REFERENCES at 1 the shots overwrite
 * the references instead.
 */
#include "platform/hotkeys/XServer.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

#include "support/ShotFolder.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

const QString sourceDir = QStringLiteral(ORLATCH_TESTS_UI_DIR);
const QString shotProgram = QStringLiteral(ORLATCH_KIT_GALLERY_SHOT);

// A small tolerance: anti-aliased edges may shift a little between drivers.
// Share of pixels whose colour differs by more than `tolerance` in any channel; 1 when the sizes differ.
double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return 1;
    // Both images get the same 32-bit layout, so that a row can be read as QRgb whatever the PNG
    // held.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > tolerance || std::abs(qGreen(p[col]) - qGreen(q[col])) > tolerance
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > tolerance)
                ++differing;
    }
    // Needs at least one pixel, which the callers ensure by refusing null images.
    return double(differing) / (double(x.width()) * x.height());
}

}  // namespace

TEST(KitGallery, LooksAsItsReferencesInLightAndDark)
{
    XServer display;
    ASSERT_TRUE(display.isRunning());
    const bool update = qEnvironmentVariableIntValue("ORLATCH_UPDATE_REFERENCES") == 1;
    for (const QString& appearance : {u"light"_s, u"dark"_s}) {
        const QString shot = shotPath(u"orlatch-kit-gallery-"_s + appearance) + u".png"_s;
        // A shot left by an earlier run must not pass for this one.
        QFile::remove(shot);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, QString::fromLatin1(display.display()));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);  // the appearance is the one asked for, not the desktop's
        program.setProcessEnvironment(env);
        program.start(shotProgram, {sourceDir + u"/KitGallery.qml"_s, appearance, shot});
        // The program gives up by itself after 20 seconds with exit code 3, well inside this
        // limit, so a gallery that never draws shows as an exit code.
        ASSERT_TRUE(program.waitForFinished(60'000));
        ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        const QImage taken(shot);
        ASSERT_FALSE(taken.isNull()) << appearance.toStdString();

        const QString referencePath = sourceDir + u"/reference/kit-gallery-"_s + appearance + u".png"_s;
        if (update) {
            ASSERT_TRUE(taken.save(referencePath));
            continue;
        }
        const QImage reference(referencePath);
        ASSERT_FALSE(reference.isNull()) << "no reference " << referencePath.toStdString() << "; the shot is "
                                         << shot.toStdString();
        // A channel may be off by up to 24; of a million pixels, fewer than 500 may differ by
        // more.
        EXPECT_LT(differingShare(taken, reference, 24), 0.0005)
            << appearance.toStdString() << ": compare " << shot.toStdString() << " with " << referencePath.toStdString();
    }
}

// The two appearances are told apart: the comparison is not blind to the theme.
TEST(KitGallery, LightAndDarkReferencesDiffer)
{
    const QImage light(sourceDir + u"/reference/kit-gallery-light.png"_s);
    const QImage dark(sourceDir + u"/reference/kit-gallery-dark.png"_s);
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    EXPECT_GT(differingShare(light, dark, 24), 0.5);
    // The share is the same whichever image comes first, so these corner pixels are what would
    // show two swapped files.
    EXPECT_EQ(light.pixelColor(5, 5), QColor(0xFB, 0xFA, 0xF8));
    EXPECT_EQ(dark.pixelColor(5, 5), QColor(0x1E, 0x1D, 0x1B));
}
