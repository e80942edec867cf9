// The desktop's screen cast under GNOME's own headless desktop: its portal, its
// "Screen Share" dialog answered over AT-SPI, and the PipeWire stream read as
// the recorder reads it.

#include "ScreenCastFixture.h"
#include "platform/screen/ScreenCapture.h"
#include "platform/screen/ScreenCastPortal.h"
#include "screen/ScreenPicker.h"
#include "services/RecordingPrefs.h"
#include "support/Await.h"

#include <QDBusConnection>

using namespace Qt::StringLiterals;

namespace {

QColor centreOf(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

bool ended(QProcess* process)
{
    return process->state() == QProcess::NotRunning || process->waitForFinished(30'000);
}

TEST_F(ScreenCastTest, TheDesktopGrantsAScreenWhosePicturesArriveAndRemembersIt)
{
    ASSERT_TRUE(deck().show(u"#c03020"_s));
    const QDBusConnection connection = bus();
    QProcess* person = session->approveShare();
    const auto outcome = await(ScreenCastPortal::choose({}, connection), std::chrono::seconds(60));
    ASSERT_TRUE(outcome.grant) << outcome.error.value_or(u"cancelled"_s).toStdString();
    ASSERT_TRUE(ended(person));
    EXPECT_EQ(person->exitCode(), 0);
    const auto& cast = outcome.grant->session;
    EXPECT_EQ(cast->source(), ScreenCastSession::Source::monitor);
    ASSERT_TRUE(outcome.grant->restoreToken) << "the next recording does not ask again";

    ScreenCastStream& stream = cast->stream();
    ASSERT_TRUE(waitUntil([&] { return near(centreOf(stream.frame().image), QColor(0xc0, 0x30, 0x20)); },
                          std::chrono::seconds(20)))
        << centreOf(stream.frame().image).name().toStdString();
    EXPECT_EQ(cast->size(), session->monitor());
    ASSERT_TRUE(deck().show(u"#20a040"_s));
    ASSERT_TRUE(waitUntil([&] { return near(centreOf(stream.frame().image), QColor(0x20, 0xa0, 0x40)); }));

    // A still frame, as the range panel gets it: the pointer left out, the region cut.
    ScreenCapture::Options options;
    options.cast = cast;
    options.rect = QRect(100, 50, 400, 300);
    const QImage still = ScreenCapture::still(options);
    EXPECT_EQ(still.size(), QSize(400, 300));
    EXPECT_TRUE(near(centreOf(still), QColor(0x20, 0xa0, 0x40)));

    // The token of this grant gives the same screen without the dialog.
    ScreenCastPortal::Ask again;
    again.restoreToken = outcome.grant->restoreToken;
    const auto restored = await(ScreenCastPortal::choose(again, connection), std::chrono::seconds(30));
    ASSERT_TRUE(restored.grant) << restored.error.value_or(u"cancelled"_s).toStdString();
    EXPECT_EQ(restored.grant->session->source(), ScreenCastSession::Source::monitor);
    ASSERT_TRUE(waitUntil([&] {
        return near(centreOf(restored.grant->session->stream().frame().image), QColor(0x20, 0xa0, 0x40));
    }));
}

TEST_F(ScreenCastTest, TheDialogDismissedOrCancelledGivesNothing)
{
    const QDBusConnection connection = bus();
    QProcess* person = session->cancelShare();
    const auto dismissed = await(ScreenCastPortal::choose({}, connection), std::chrono::seconds(60));
    EXPECT_FALSE(dismissed.grant);
    EXPECT_TRUE(dismissed.cancelled);
    EXPECT_EQ(dismissed.error, std::nullopt);
    ASSERT_TRUE(ended(person));

    // The start cancelled while the dialog is open: the dialog goes and the pick gives none.
    RecordingPrefs::setScreenCastToken(std::nullopt);
    ScreenPicker picker;
    auto picking = picker.pick(false);
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }, std::chrono::seconds(30)));
    ScreenPicker::cancel();
    EXPECT_EQ(await(std::move(picking)), std::nullopt);
    EXPECT_EQ(ScreenPicker::lastFailure(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !dialogShown(); }, std::chrono::seconds(30)));
}

}  // namespace
