// The desktop's save dialog through the file-chooser portal, played by a portal of
// the test's own on a private session bus: the file chosen, a cancelled dialog, and
// no portal at all (then the page's own dialog is asked for).
#include "platform/desktop/FileChooserPortal.h"
#include "platform/notifications/NotificationServer.h"
#include "ModelFixture.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// org.freedesktop.portal.FileChooser's SaveFile: a request object, then its Response signal.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit FakePortal(const PrivateBus& bus) : connection_(bus.connect(u"portal"_s))
    {
        registered_ = connection_.registerService(u"org.freedesktop.portal.Desktop"_s)
                      && connection_.registerObject(u"/org/freedesktop/portal/desktop"_s, this,
                                                    QDBusConnection::ExportAllSlots);
    }
    bool registered() const { return registered_; }

    uint code = 0;                 // the user's answer: 0 chosen, 1 cancelled
    QString chosen;                // the file the user picks
    QStringList names;             // the suggested names asked with
    QStringList titles;
    QStringList folders;

public slots:
    QDBusObjectPath SaveFile(const QString& parent, const QString& title, const QVariantMap& options)
    {
        (void)parent;
        titles << title;
        names << options.value(u"current_name"_s).toString();
        folders << QString::fromUtf8(options.value(u"current_folder"_s).toByteArray());
        QString sender = message().service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' +
                             options.value(u"handle_token"_s).toString();
        // The answer comes after the reply, as the user takes a while.
        QTimer::singleShot(20, this, [this, path] {
            QDBusMessage response =
                QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
            QVariantMap results;
            if (code == 0)
                results.insert(u"uris"_s, QStringList{QUrl::fromLocalFile(chosen).toString()});
            response << code << results;
            connection_.send(response);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection connection_;
    bool registered_ = false;
};

}  // namespace

TEST(FileChooserPortalTest, TheFileChosenCancelledOrNoPortal)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QDBusConnection app = bus.connect(u"app"_s);
    FileChooserPortal::SaveOptions options{u"导出整场"_s, u"增长课 总结和转写稿.md"_s, u"Markdown"_s, u"md"_s, {}, u"/home/用户"_s};

    // No portal on the bus: the caller's own dialog.
    bool unavailable = false;
    bool answered = false;
    FileChooserPortal::saveFile(options, [&](std::optional<QString>) { answered = true; }, [&] { unavailable = true; }, app);
    ASSERT_TRUE(waitFor([&] { return unavailable; }));
    EXPECT_FALSE(answered);

    FakePortal portal(bus);
    ASSERT_TRUE(portal.registered());
    portal.chosen = u"/tmp/somewhere/增长课 总结和转写稿.md"_s;
    std::optional<std::optional<QString>> got;
    FileChooserPortal::saveFile(options, [&](std::optional<QString> file) { got = file; }, [&] { unavailable = true; }, app);
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_EQ(*got, portal.chosen);
    EXPECT_EQ(portal.names, QStringList{options.currentName});
    EXPECT_EQ(portal.titles, QStringList{options.title});
    EXPECT_EQ(portal.folders, QStringList{u"/home/用户"_s + QChar(0)});

    portal.code = 1;
    got.reset();
    FileChooserPortal::saveFile(options, [&](std::optional<QString> file) { got = file; }, [] {}, app);
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_FALSE(got->has_value()) << "a cancelled dialog writes nothing";
}

#include "FileChooserPortalTest.moc"
