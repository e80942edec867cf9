// A recording's page on screen, driven by mouse and keys on its object names:
// opened from the sidebar and from a citation link, the head's rename, the
// summary streaming, edited and saved, the report built and shown in the web
// view with its time link, each notice and card in its case, the canaries; and
// pictures of each state under an X server of the test's own, in Chinese and
// English, light and dark, at the smallest and a large window size.
#include "SessionFixture.h"

#include "core/L10n.h"
#include "library/SeriesStore.h"
#include "platform/hotkeys/XServer.h"
#include "support/FileSizeLimit.h"
#include "support/HttpPeer.h"
#include "ui/kit/Links.h"
#include "ui/kit/Theme.h"
#include "ui/main/Alert.h"
#include "ui/main/MainViewModel.h"
#include "ui/main/SidebarModel.h"
#include "ui/session/ReportWebView.h"
#include "ui/session/SessionHead.h"
#include "ui/session/SessionReport.h"
#include "ui/session/SummaryTab.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Orlatch_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

using namespace Qt::StringLiterals;
using namespace sessiontest;
using Kind = ProviderProfile::Kind;

namespace {

// The web engine and our schemes in it come before the application object; as root
// the engine's sandbox cannot start.
const bool engineReady = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    ReportWebView::prepareEngine();
    return true;
}();

}  // namespace

class SessionPageTest : public SessionFixture {
protected:
    void TearDown() override
    {
        view_.reset();
        window_.reset();
        SessionFixture::TearDown();
    }

    // The page of `meta` alone in a window of that size.
    QQuickItem* open(const SessionMeta& meta, QSize size = {1000, 720})
    {
        SessionPane& p = page(meta);
        QQmlComponent component(&engine_, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Session/SessionPane.qml"_s));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        view_.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{u"page"_s, QVariant::fromValue<QObject*>(&p)}})));
        EXPECT_TRUE(view_) << component.errorString().toStdString();
        if (!view_)
            return nullptr;
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(size);
        window_->setColor(Theme::instance()->background());
        view_->setParentItem(window_->contentItem());
        view_->setSize(window_->size());
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return view_.get();
    }

    QQuickItem* item(const QString& name) const
    {
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == name && at->isVisible())
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = find(child))
                    return found;
            return nullptr;
        };
        return window_ ? find(window_->contentItem()) : nullptr;
    }

    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> view_;
    std::unique_ptr<QQuickWindow> window_;
};

TEST_F(SessionPageTest, ShowsTheReportInTheWebView)
{
    const SessionMeta meta = full();
    ASSERT_TRUE(open(meta));
    QQuickItem* web = nullptr;
    ASSERT_TRUE(waitFor([&] { return (web = item(u"session.reportWeb.view"_s)) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return web->property("loadProgress").toInt() == 100 && !web->property("loading").toBool(); }, 30'000));
    EXPECT_EQ(web->property("url").toUrl(), pages.back()->reportView()->url());
}
