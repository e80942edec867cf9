#include "ui/session/ReportWebView.h"

#include "app/model/AppModel.h"
#include "core/AppLog.h"
#include "library/SessionLink.h"
#include "library/SessionStore.h"
#include "ui/session/SessionPane.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Our schemes: links to a moment ("orlatch://open/<id>?t=…", the earlier "kest://"),
// time links ("kest-seek:…") and citations ("kest-open:<id>@…").
struct OwnScheme {
    const char* name;
    QWebEngineUrlScheme::Syntax syntax;
};
constexpr OwnScheme ownSchemes[] = {
    {"orlatch", QWebEngineUrlScheme::Syntax::Host},
    {"kest", QWebEngineUrlScheme::Syntax::Host},
    {"kest-seek", QWebEngineUrlScheme::Syntax::Path},
    {"kest-open", QWebEngineUrlScheme::Syntax::Path},
};

// Every request of the page passes here first: only the recording's own files and inline data load.
class ReportRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    ReportRequestGuard(QString folder, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), folder_(std::move(folder))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!ReportWebView::allowsRequest(info.requestUrl(), folder_))
            info.block(true);
    }

private:
    const QString folder_;  // never changes: the engine may ask from its own thread
};

// Our links never load anything inside the page; clicks on them are the navigation rule's.
class OwnSchemeRefusal : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

QString insideFolder(const QUrl& url, const QString& folder)
{
    if (!url.isLocalFile() || folder.isEmpty())
        return {};
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty() || root.isEmpty() || !path.startsWith(root + u'/'))
        return {};
    return path;
}

}  // namespace

void ReportWebView::prepareEngine()
{
    // Chromium's renderer sandbox refuses to start for root and takes the whole app down with
    // it; there the report view runs without it (the page is our own file, its requests held
    // to its folder by the request guard).
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    for (const OwnScheme& own : ownSchemes) {
        QWebEngineUrlScheme scheme(own.name);
        scheme.setSyntax(own.syntax);
        scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    QtWebEngineQuick::initialize();
}

ReportWebView::ReportWebView(SessionPane& page) : QObject(&page), page_(page)
{
    if (SessionStore::isValidId(page.id()))
        folder_ = page.model().store().folder(page.id());
}

ReportWebView::~ReportWebView() = default;

QQuickWebEngineProfile* ReportWebView::profile()
{
    if (!profile_) {
        profile_ = new QQuickWebEngineProfile(this);  // off the record: nothing written to disk
        profile_->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
        profile_->setUrlRequestInterceptor(new ReportRequestGuard(folder_, profile_));
        auto* refusal = new OwnSchemeRefusal(profile_);
        for (const OwnScheme& own : ownSchemes)
            profile_->installUrlSchemeHandler(own.name, refusal);
    }
    return profile_;
}

bool ReportWebView::allowsRequest(const QUrl& url, const QString& folder)
{
    const QString scheme = url.scheme();
    if (scheme == u"data"_s || scheme == u"blob"_s || url.toString() == u"about:blank"_s)
        return true;
    return !insideFolder(url, folder).isEmpty();
}

bool ReportWebView::isRecordingFile(const QUrl& url, const QString& folder)
{
    return !insideFolder(url, folder).isEmpty();
}

void ReportWebView::attach(QQuickItem* web)
{
    loaded_.clear();
    if (web && web != web_) {
        web_ = web;
        const auto watch = [this] {
            if (watched_)
                watched_->removeEventFilter(this);
            watched_ = web_ ? web_->window() : nullptr;
            if (watched_)
                watched_->installEventFilter(this);
        };
        connect(web, &QQuickItem::windowChanged, this, watch);
        watch();
    }
    refresh();
}

void ReportWebView::userActed() { activation_ = std::chrono::steady_clock::now(); }

// The window sees every input first: a press on the view, or a key while the view has the keyboard.
bool ReportWebView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_ && web_ && web_->isVisible()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const QPointF at = static_cast<QMouseEvent*>(event)->scenePosition();
            if (web_->contains(web_->mapFromScene(at)))
                userActed();
        } else if (event->type() == QEvent::KeyPress) {
            const QQuickItem* focused = watched_->activeFocusItem();
            if (focused && (focused == web_ || web_->isAncestorOf(focused)))
                userActed();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ReportWebView::accepts(const QUrl& url, int navigation, bool mainFrame)
{
    Q_UNUSED(mainFrame);
    if (url.isEmpty())
        return true;
    // The page itself (loaded or reloaded), its own anchors and the files beside it.
    if (isRecordingFile(url, folder_))
        return true;
    // Anything else spends the user's click: what the page tries after it needs another.
    const bool clicked = navigation == linkClicked && activation_
                         && std::chrono::steady_clock::now() - *activation_ <= activationSpan;
    activation_.reset();
    // A time link of the report: the recording plays from there (whatever recording the link names).
    if (const auto moment = SessionLink::parse(url)) {
        if (const auto seconds = page_.clampedMoment(moment->seconds))
            page_.playMoment(*seconds);
        return false;
    }
    const QString scheme = url.scheme();
    if (scheme == u"kest-seek"_s || scheme == u"kest-open"_s) {
        page_.openLink(url.toString(QUrl::FullyEncoded));
        return false;
    }
    if (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s) {
        // Only a link the user clicked leaves the app.
        if (clicked)
            page_.openLink(url.toString(QUrl::FullyEncoded));
        else
            AppLog::info(u"report view: not opened without a click: a "_s + scheme + u" address"_s);
        return false;
    }
    AppLog::info(u"report view: kept from a "_s + (scheme.isEmpty() ? u"relative"_s : scheme) + u" address"_s);
    return false;
}

void ReportWebView::openInNewWindow(const QUrl& url)
{
    if (accepts(url, linkClicked, true))
        AppLog::info(u"report view: no window for "_s + url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment));
}

void ReportWebView::loadFailed(const QString& error) { AppLog::info(u"report view: "_s + error); }

void ReportWebView::refresh()
{
    QUrl url;
    QString version;
    if (page_.showsReport()) {
        if (const auto path = page_.model().reportPage(page_.id()))
            url = QUrl::fromLocalFile(*path);
        version = page_.model().reportStamp(page_.id());
    }
    if (url != url_ || version != version_) {
        url_ = url;
        version_ = version;
        emit pageChanged();
    }
    if (!url_.isEmpty() && loaded_ != version_) {
        loaded_ = version_;  // before the load ends: a failed load is not tried again until the stamp changes
        emit load(url_);
    }
}
