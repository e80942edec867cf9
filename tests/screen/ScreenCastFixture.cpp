/*
 * Brings up a Wayland session with a slide deck in it for the screen cast tests. SetUp checks for
 * the needed programs first, then makes the home, the session and the deck in that order; TearDown
 * releases them in reverse, so the deck goes before the session it runs in. The deck takes slide
 * names on its input and confirms them on its output.
 */
#include "ScreenCastFixture.h"

#include "support/Await.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

WaylandDeck::WaylandDeck(WaylandSession& session, QSize window)
{
    QStringList arguments{u"--wayland"_s};
    // An invalid size leaves the option out; QSize(640, 480) is passed as 640x480.
    if (window.isValid())
        arguments << u"--window"_s << QString::number(window.width()) + u'x' + QString::number(window.height());
    process_ = session.run(QStringLiteral(ORLATCH_SLIDE_SHOW), arguments);
}

bool WaylandDeck::show(const QString& name)
{
    process_->write((name + u'\n').toUtf8());
    const QByteArray expected = "shown " + name.toUtf8();
    // Kept outside the lambda so that the last line read survives from one poll to the next.
    QByteArray got;
    return waitUntil([&] {
        while (process_->canReadLine())
            got = process_->readLine().trimmed();
        return got == expected;
    }, std::chrono::seconds(30));
}

bool ScreenCastTest::available()
{
    for (const QString& program : {u"mutter"_s, u"pipewire"_s, u"wireplumber"_s, u"pw-cli"_s, u"dbus-daemon"_s})
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return QFileInfo::exists(u"/usr/libexec/xdg-desktop-portal-gnome"_s)
           && QFileInfo::exists(u"/usr/lib/python3/dist-packages/pyatspi"_s);
}

void ScreenCastTest::SetUp()
{
    ORLATCH_NEED(available(), "mutter, pipewire, wireplumber, xdg-desktop-portal-gnome and python3-pyatspi");
    home = std::make_unique<TempHome>();
    session = std::make_unique<WaylandSession>();
    ASSERT_TRUE(session->isRunning()) << "did not come up: " << session->failure().toStdString();
    session->enter();
    deckHolder = std::make_unique<WaylandDeck>(*session);
}

void ScreenCastTest::TearDown()
{
    deckHolder.reset();
    session.reset();
    home.reset();
}

QDBusConnection ScreenCastTest::bus() const
{
    // Qt returns the existing connection for a name already in use, so the count gives each call
    // its own.
    static int made = 0;
    const QString name = u"orlatch-cast-test-"_s + QString::number(++made);
    return QDBusConnection::connectToBus(session->environment().value(u"DBUS_SESSION_BUS_ADDRESS"_s), name);
}

bool ScreenCastTest::dialogShown() const
{
    QProcess ask;
    ask.setProcessEnvironment(session->environment());
    ask.start(u"/usr/bin/python3"_s, {QStringLiteral(ORLATCH_TESTS_SUPPORT_DIR) + u"/screen-share-dialog.py"_s, u"shown"_s});
    return ask.waitForFinished(30'000) && ask.exitCode() == 0;
}
