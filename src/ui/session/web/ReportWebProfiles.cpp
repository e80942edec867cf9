#include "ui/session/web/ReportWebProfiles.h"

#include "ui/session/ReportRequests.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <unistd.h>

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

// Once, as the module is loaded: the engine starts with the first view (on its default
// profile, before the view's own is set), so nothing later would come before it.
void prepareEngine()
{
    static const bool prepared = [] {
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
        return true;
    }();
    Q_UNUSED(prepared);
}

// Every request of the page passes here first: only the recording's own files and inline data load.
class ReportRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    ReportRequestGuard(QString folder, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), folder_(std::move(folder))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!ReportRequests::allows(info.requestUrl(), folder_))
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

}  // namespace

Q_CONSTRUCTOR_FUNCTION(prepareEngine)

ReportWebProfiles::ReportWebProfiles(QObject* parent) : QObject(parent) {}

QQuickWebEngineProfile* ReportWebProfiles::profile(const QString& folder, QObject* owner)
{
    prepareEngine();
    auto* profile = new QQuickWebEngineProfile(owner);  // off the record: nothing written to disk
    profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    profile->setUrlRequestInterceptor(new ReportRequestGuard(folder, profile));
    auto* refusal = new OwnSchemeRefusal(profile);
    for (const OwnScheme& own : ownSchemes)
        profile->installUrlSchemeHandler(own.name, refusal);
    return profile;
}
