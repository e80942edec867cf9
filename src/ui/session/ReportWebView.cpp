#include "ui/session/ReportWebView.h"

#include "app/model/AppModel.h"
#include "core/AppLog.h"
#include "library/SessionLink.h"
#include "library/SessionStore.h"
#include "ui/session/ReportRequests.h"
#include "ui/session/SessionPane.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <thread>


using namespace Qt::StringLiterals;

// Qt's own, exported for the web engine (not in its headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// Made on its thread, handed to Qt on the main thread before the first window.
class SharedContextAside : public QObject {
public:
    SharedContextAside()
    {
        QThread* main = QThread::currentThread();
        making_ = std::thread([this, main] {
            auto* context = new QOpenGLContext;
            context->setFormat(QSurfaceFormat::defaultFormat());
            context->create();
            context->moveToThread(main);
            context_ = context;
        });
        qApp->installEventFilter(this);
    }
    // Gone with the application object: a start that ended before its first window waits for the
    // thread, and the context goes with the process.
    ~SharedContextAside() override;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            handOver();
        return false;
    }

    void handOver()
    {
        if (!making_.joinable())
            return;
        qApp->removeEventFilter(this);
        making_.join();
        qt_gl_set_global_share_context(context_);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // As Qt does with its own: gone with the application object.
        qAddPostRoutine([] { delete QOpenGLContext::globalShareContext(); });
    }

private:
    std::thread making_;
    QOpenGLContext* context_ = nullptr;
};

SharedContextAside* sharedContextAside = nullptr;

SharedContextAside::~SharedContextAside()
{
    if (making_.joinable())
        making_.join();
    sharedContextAside = nullptr;
}

}  // namespace

void ReportWebView::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void ReportWebView::prepareApplicationAside()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void ReportWebView::startSharedContext()
{
    if (sharedContextAside || QOpenGLContext::globalShareContext())
        return;
    // The application's child: the thread is joined by the time it goes.
    sharedContextAside = new SharedContextAside;
    sharedContextAside->setParent(qApp);
}

void ReportWebView::useSharedContext()
{
    if (sharedContextAside)
        sharedContextAside->handOver();
}

ReportWebView::ReportWebView(SessionPane& page) : QObject(&page), page_(page)
{
    // The engine takes the shared context as it first starts, with the view made after this.
    useSharedContext();
    if (SessionStore::isValidId(page.id()))
        folder_ = page.model().store().folder(page.id());
}

ReportWebView::~ReportWebView() = default;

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
    if (ReportRequests::isRecordingFile(url, folder_))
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
