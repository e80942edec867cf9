/*
 * Puts a recording's report page on the share service and keeps it up to date. share() uploads the
 * page and stores the id, address and token it gets back as a ShareRecord; update(), stop() and
 * refreshViews() then act with that record. Requests go through send(), which turns network
 * failures and error codes into ShareError. records_ caches share.json, and busy_ holds the
 * recordings with an operation in progress, which share(), update() and stop() leave alone. A
 * changed report reaches update() through the timer in reportChanged() and the digest test in
 * isStale().
 */
#include "exchange/ShareCenter.h"

#include "base/FileError.h"
#include "base/Json.h"
#include "base/JsonReader.h"
#include "base/Settings.h"
#include "exchange/ModelShareHost.h"
#include "exchange/ShareHost.h"
#include "app/model/AppModel.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QUuid>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

namespace {

const QString baseKey = QStringLiteral("OrlatchShareBase");
const QString deviceKey = QStringLiteral("OrlatchShareDevice");
const QString explainedKey = QStringLiteral("OrlatchShareExplained");

// The coroutine resumes from the reply's own finished signal, where Qt forbids deleting the reply
// directly; deleteLater waits for the event loop.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

}  // namespace

namespace {

// Until the window gives its own: nothing is asked, so nothing is shared.
class QuietDialogs : public ShareDialogs {
public:
    QCoro::Task<bool> explain(QString, QString) override { co_return false; }
    QCoro::Task<bool> confirmStop(QString, QString) override { co_return false; }
    QCoro::Task<bool> linkCopied(QString, QString) override { co_return false; }
    void showFailure(QString title, QString message) override { AppLog::error(title + QStringLiteral(": ") + message); }
    void copyText(const QString&) override {}
    void openAddress(const QString&) override {}
};

// A static inside the function is built on first use, so the quiet dialogs are there even when
// nobody has called useDialogs().
std::unique_ptr<ShareDialogs>& sharedDialogs()
{
    static std::unique_ptr<ShareDialogs> dialogs = std::make_unique<QuietDialogs>();
    return dialogs;
}

}  // namespace

// Call this before the first shared(): the center is built with a reference to the dialogs held at
// that moment, and replacing them later destroys that object.
void ShareCenter::useDialogs(std::unique_ptr<ShareDialogs> dialogs) { sharedDialogs() = std::move(dialogs); }

ShareCenter& ShareCenter::shared()
{
    static ModelShareHost host(AppModel::shared());
    // Created on the first call and never deleted, so its address stays valid for the whole run.
    static ShareCenter* center = new ShareCenter(host, *sharedDialogs(), Settings::standard());
    return *center;
}

ShareCenter::ShareCenter(ShareHost& host, ShareDialogs& dialogs, Settings& settings)
    : host_(host), dialogs_(dialogs), settings_(settings), network_(std::make_unique<QNetworkAccessManager>())
{
    // The token must never follow a redirect to another address.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ShareCenter::~ShareCenter() = default;

QString ShareCenter::defaultBase()
{
    return QStringLiteral("https://share.orlatch.app");
}

QString ShareCenter::defaultHost()
{
    return QUrl(defaultBase()).host();
}

// The closing slash is cut because path() begins with one. A query or fragment is refused since
// the path added behind it would become part of it. Plain http passes only for the loopback
// address. The setting is read on each call, so a changed address takes effect with the next
// request.
QString ShareCenter::base() const
{
    QString text = settings_.string(baseKey).value_or(defaultBase());
    if (text.endsWith(u'/'))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    const bool secure = url.scheme() == u"https";
    const bool loopback = url.scheme() == u"http" && url.host() == u"127.0.0.1";
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !(secure || loopback))
        throw ShareError(ShareError::Kind::badAddress, tr("分享网站的地址不能用：要以 https:// 开头。"));
    return text;
}

// Made at the first request and stored, so later requests carry the same id.
QString ShareCenter::deviceID()
{
    if (const auto stored = settings_.string(deviceKey))
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    settings_.set(deviceKey, made);
    return made;
}

// Percent encoding turns "a/b" into "a%2Fb", which stays one segment of the path.
QString ShareCenter::path(const QString& recordId) const
{
    // A record id from the service must not reach another path.
    return QStringLiteral("/api/share/") + QString::fromLatin1(QUrl::toPercentEncoding(recordId));
}

// An unreachable service gets a text that names the default host, other ShareErrors their own
// description, and any other exception its what().
QString ShareCenter::errorText(const std::exception& error)
{
    if (const auto* share = dynamic_cast<const ShareError*>(&error)) {
        if (share->unreachable())
            return tr("连不上 ") + defaultHost() + tr("。检查网络后再试。");
        return share->description();
    }
    return QString::fromStdString(error.what());
}

// The parameters are values, not references: the coroutine goes on after its first co_await, when
// the caller's temporaries may be gone. It returns the body of a 2xx reply and throws ShareError
// for any other outcome of the request.
QCoro::Task<QByteArray> ShareCenter::send(QByteArray method, QString path, std::optional<QString> token,
                                          std::optional<QByteArray> body)
{
    const QUrl url(base() + path, QUrl::StrictMode);
    if (!url.isValid())
        throw ShareError(ShareError::Kind::badAddress, tr("分享网站的地址不能用：要以 https:// 开头。"));
    QNetworkRequest request(url);
    // Counts the time without any data moving, not the whole transfer: 60000 ms of standstill
    // abort the request, while a slow upload that goes on is left to finish.
    request.setTransferTimeout(60000);
    request.setRawHeader("X-Orlatch-Device", deviceID().toUtf8());
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        body ? network_->sendCustomRequest(request, method, *body) : network_->sendCustomRequest(request, method));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status code means that no HTTP answer came at all. Qt also sets reply->error() for codes
    // such as 404, so the error alone could not tell a dead connection from a refusal.
    if (!status.isValid())
        throw ShareError(ShareError::Kind::network, reply->errorString(), reply->error());
    const int code = status.toInt();
    const QByteArray data = reply->readAll();
    // 410 and 404 share a text but not a kind: the callers drop the stored record for gone, while
    // missing is handled like other failures and keeps it.
    if (code == 410)
        throw ShareError(ShareError::Kind::gone, ShareError::goneText());
    if (code == 404)
        throw ShareError(ShareError::Kind::missing, ShareError::goneText());
    // Redirects end here too, as they are not followed. The service's own "error" text is
    // preferred; a body that is not such JSON gives a general message with the code.
    if (code < 200 || code > 299) {
        QString message;
        try {
            message = Json::Reader(Json::parseObject(data)).string(QStringLiteral("error"));
        } catch (const Json::DecodeError&) {
            message = tr("网站返回了错误（") + QString::number(code) + tr("）。稍后再试。");
        }
        throw ShareError(ShareError::Kind::server, message);
    }
    co_return data;
}

namespace {

// Parsing and field access both happen inside the try, so broken JSON and a missing field reach
// the caller alike as ShareError badReply.
template <class Decode>
auto decodeReply(const QByteArray& data, Decode decode)
{
    try {
        return decode(Json::Reader(Json::parseObject(data)));
    } catch (const Json::DecodeError& e) {
        throw ShareError(ShareError::Kind::badReply, QString::fromStdString(e.what()));
    }
}

}  // namespace

// Sent without a token: the reply brings the one that later requests for this page need.
QCoro::Task<ShareCenter::Created> ShareCenter::create(QByteArray body)
{
    const QByteArray data = co_await send("POST", QStringLiteral("/api/share"), std::nullopt, body);
    co_return decodeReply(data, [](const Json::Reader& r) {
        return Created{r.string(QStringLiteral("id")), r.string(QStringLiteral("url")), r.string(QStringLiteral("token"))};
    });
}

QCoro::Task<qint64> ShareCenter::put(ShareRecord record, QByteArray body)
{
    const QByteArray data = co_await send("PUT", path(record.id), record.token, body);
    co_return decodeReply(data, [](const Json::Reader& r) { return r.integer(QStringLiteral("views")); });
}

// The body of the reply is ignored; returning without an exception is the success.
QCoro::Task<> ShareCenter::remove(ShareRecord record)
{
    co_await send("DELETE", path(record.id), record.token, std::nullopt);
}

QCoro::Task<ShareCenter::Stats> ShareCenter::stats(ShareRecord record)
{
    const QByteArray data = co_await send("GET", path(record.id), record.token, std::nullopt);
    co_return decodeReply(data, [](const Json::Reader& r) {
        return Stats{r.integer(QStringLiteral("views")), r.boolean(QStringLiteral("takenDown"))};
    });
}

QString ShareCenter::shareFile(const QString& id) const
{
    return host_.store().file(QStringLiteral("share.json"), id);
}

// "Not shared" is cached as well, so the file is read once per recording until the entry is
// dropped. A file that cannot be read gives the same answer as none.
std::optional<ShareRecord> ShareCenter::record(const QString& id)
{
    if (const auto it = records_.constFind(id); it != records_.constEnd())
        return *it;
    std::optional<ShareRecord> read;
    try {
        read = ShareFile::read(shareFile(id));
    } catch (const std::exception&) {
        // An id that names no recording folder is simply not shared.
    }
    records_.insert(id, read);
    return read;
}

// The cache changes before the signal goes out, so a listener that calls record() sees the new
// value. The stale memo goes because it was worked out against the old digest. None as the record
// deletes share.json.
void ShareCenter::setRecord(const std::optional<ShareRecord>& record, const QString& id)
{
    records_.insert(id, record);
    staleCache_.remove(id);
    ++revision_;
    emit revisionChanged();
    try {
        if (record)
            ShareFile::write(shareFile(id), *record);
        else
            QFile::remove(shareFile(id));
    } catch (const std::exception&) {
        // The cache holds the new value for the rest of the run.
    }
}

void ShareCenter::setBusy(const QString& id, const QString& text)
{
    busy_.insert(id, text);
    emit busyChanged();
}

void ShareCenter::clearBusy(const QString& id)
{
    if (busy_.remove(id))
        emit busyChanged();
}

void ShareCenter::showFailure(const QString& message)
{
    dialogs_.showFailure(tr("分享没有成功"), message);
}

// Reads the setting directly and not through base(), which throws for an unusable address; the
// page can thus be rendered and compared without a valid one.
std::optional<QString> ShareCenter::pageHTML(const QString& id, const std::optional<QString>& address)
{
    QString site = settings_.string(baseKey).value_or(defaultBase());
    if (site.endsWith(u'/'))
        site.chop(1);
    return host_.sharedPage(id, site, address);
}

// None when the recording's facts cannot be read, whether the store throws or has nothing; callers
// then upload nothing.
std::optional<QByteArray> ShareCenter::pageBody(const QString& id, const QString& html)
{
    std::optional<SessionMeta> meta;
    try {
        meta = host_.store().meta(id);
    } catch (const std::exception&) {
    }
    if (!meta)
        return std::nullopt;
    Json::Object o;
    Json::put(o, QStringLiteral("html"), html);
    Json::put(o, QStringLiteral("title"), meta->title);
    Json::put(o, QStringLiteral("lang"), host_.reportIsChinese(id) ? QStringLiteral("zh") : QStringLiteral("en"));
    return Json::write(o, {.slashes = Json::Slashes::plain});
}

QCoro::Task<> ShareCenter::share(QString id)
{
    if (busy_.contains(id))
        co_return;
    // Already shared: the known link is copied again and nothing is uploaded.
    if (const auto shared = record(id)) {
        dialogs_.copyText(shared->url);
        co_return;
    }
    // Asked until the user agrees once. A refusal is not stored, so the question returns the next
    // time.
    if (!settings_.boolValue(explainedKey, false)) {
        QString host = defaultHost();
        try {
            // An unusable address must not stop the question, so the default host is named
            // instead; the upload then reports the real error.
            host = QUrl(base()).host();
        } catch (const ShareError&) {
        }
        const QString text =
            tr("报告会上传到 ") + host +
            tr("，拿到链接的人都能打开看。上传的是整理好的报告（里面会引用一些原话和说话人名字）；录音、完整转写稿和你的标记不上传。搜索引擎不会收录这些页面，随时可以在菜单里停止分享。") +
            QStringLiteral("\n\n") +
            tr("只分享你有权公开的内容：你自己的分享，或所有人都同意公开的会议。付费课程、别人的作品，要先取得对方同意；内容由分享的人负责。");
        if (!co_await dialogs_.explain(tr("在线分享网页报告？"), text))
            co_return;
        settings_.set(explainedKey, true);
        // Another operation may have begun while the question was open.
        if (busy_.contains(id) || record(id))
            co_return;
    }

    if (!host_.reportReadable(id)) {
        // Marked busy before the report starts, so that a second share() of this recording returns
        // at once during the long wait.
        setBusy(id, tr("正在整理报告…"));
        host_.startReport(id);
        // Neither running nor readable right after the start means the job was not taken on. A
        // report that is readable already skips the wait below.
        if (!host_.reportRunning(id) && !host_.reportReadable(id)) {
            clearBusy(id);
            showFailure(host_.reportError(id).value_or(
                tr("现在没法整理报告：这条录音还有别的整理在进行，等它做完再试。")));
            co_return;
        }
        while (host_.reportRunning(id))
            co_await QCoro::sleepFor(reportPoll);
        if (!host_.reportReadable(id)) {
            clearBusy(id);
            showFailure(host_.reportError(id).value_or(tr("报告没有整理成，没法分享。")));
            co_return;
        }
    }

    setBusy(id, tr("正在上传…"));
    // The address exists only once the service has answered, so the first page goes up without it
    // and a second upload adds it.
    const auto html = pageHTML(id, std::nullopt);
    const auto body = html ? pageBody(id, *html) : std::nullopt;
    if (!body) {
        clearBusy(id);
        co_return;
    }
    std::optional<Created> created;
    std::optional<QString> failure;
    try {
        created = co_await create(*body);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!created) {
        showFailure(*failure);
        clearBusy(id);
        co_return;
    }
    // Whole seconds, as share.json keeps it: the cached record equals the stored one.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
    ShareRecord shared{created->id, created->url, created->token, pageDigest(*html), 0, now};
    // Stored at once, before the second upload: the token is needed to update or delete the page,
    // and would be lost if the program ended in between.
    setRecord(shared, id);

    // The page now carries its own address; when this fails the digest stays that of
    // the first page, so the stale test offers an update later.
    if (const auto second = pageHTML(id, shared.url)) {
        if (const auto secondBody = pageBody(id, *second)) {
            try {
                co_await put(shared, *secondBody);
                shared.digest = pageDigest(*second);
                setRecord(shared, id);
            } catch (const std::exception&) {
            }
        }
    }

    dialogs_.copyText(shared.url);
    // Cleared before the dialog opens, so a link message left standing does not hold up an update
    // or a stop.
    clearBusy(id);
    const QString text = shared.url + QStringLiteral("\n\n") +
                         tr("粘贴发给想看的人就行。之后本机的报告改了，在线报告会自动跟着更新，链接不变。");
    if (co_await dialogs_.linkCopied(tr("链接已复制"), text)) {
        const QUrl address(shared.url, QUrl::StrictMode);
        // Only a secure web address from the service is handed to the browser.
        if (address.isValid() && address.scheme() == u"https" && !address.host().isEmpty())
            dialogs_.openAddress(shared.url);
    }
}

// With quiet set, failures go to the log and a vanished page is forgotten without a message; this
// is how the timer in reportChanged() calls it.
QCoro::Task<> ShareCenter::update(QString id, bool quiet)
{
    if (busy_.contains(id))
        co_return;
    auto shared = record(id);
    if (!shared)
        co_return;
    const auto html = pageHTML(id, shared->url);
    const auto body = html ? pageBody(id, *html) : std::nullopt;
    if (!body)
        co_return;
    setBusy(id, tr("正在更新在线报告…"));
    std::optional<qint64> views;
    bool gone = false;
    // Either views is set or a catch block has filled both strings, so the branches below can read
    // them without a test.
    std::optional<QString> failure, description;
    try {
        views = co_await put(*shared, *body);
    } catch (const ShareError& e) {
        gone = e.kind() == ShareError::Kind::gone;
        failure = errorText(e);
        description = e.description();
    } catch (const std::exception& e) {
        failure = errorText(e);
        description = QString::fromStdString(e.what());
    }
    if (views) {
        // The digest is that of the page just sent, not of a fresh render: a report that changed
        // during the upload still differs and is found stale later.
        shared->digest = pageDigest(*html);
        shared->views = *views;
        setRecord(shared, id);
    } else if (gone) {
        // Without the record the recording counts as not shared, and the next share() makes a new
        // page with a new link.
        setRecord(std::nullopt, id);
        if (!quiet)
            showFailure(tr("这个链接已经不在了（可能被下架）。需要的话重新分享一次。"));
    } else if (quiet) {
        host_.log(QStringLiteral("share sync: ") + *description);
    } else {
        showFailure(*failure);
    }
    clearBusy(id);
}

QCoro::Task<> ShareCenter::stop(QString id, bool confirm)
{
    if (busy_.contains(id) || !record(id))
        co_return;
    if (confirm) {
        if (!co_await dialogs_.confirmStop(
                tr("停止分享在线报告？"),
                tr("在线报告会被删掉，发出去的链接打开后会显示“已不再分享”。本机的网页报告不受影响。")))
            co_return;
        // The dialog may have stood open for long: another operation can have begun, or the record
        // can have changed, so both are looked up again.
        if (busy_.contains(id))
            co_return;
    }
    const auto shared = record(id);
    if (!shared)
        co_return;
    setBusy(id, tr("正在停止分享…"));
    std::optional<QString> failure;
    try {
        co_await remove(*shared);
    } catch (const ShareError& e) {
        // A page that is already gone is what stopping wants, so it counts as success. After any
        // other failure the record stays, and with it the token for another try.
        if (e.kind() != ShareError::Kind::gone)
            failure = errorText(e);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (failure)
        showFailure(*failure);
    else
        setRecord(std::nullopt, id);
    clearBusy(id);
}

namespace {

// Holds the task until it ends and swallows its exceptions, for callers that do not wait for the
// result.
QCoro::Task<> ignoreOutcome(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception&) {
    }
}

}  // namespace

// Call it while the record is cached or share.json can still be read, as the token comes from
// there. The request runs on with its own copy of the record, and its failure is not reported.
void ShareCenter::deleteOnline(const QString& id)
{
    const auto shared = record(id);
    if (!shared)
        return;
    // share.json goes to the Trash with the folder; only the cache forgets it.
    records_.remove(id);
    ignoreOutcome(remove(*shared));
}

// Works without marking the recording busy. A failed request leaves the record as it is, unless
// the service says the page is gone.
QCoro::Task<> ShareCenter::refreshViews(QString id)
{
    const auto shared = record(id);
    if (!shared)
        co_return;
    std::optional<Stats> reply;
    bool gone = false;
    try {
        reply = co_await stats(*shared);
    } catch (const ShareError& e) {
        gone = e.kind() == ShareError::Kind::gone;
    } catch (const std::exception&) {
    }
    // Read again: another operation may have changed the record meanwhile.
    auto now = record(id);
    // After a stop and a new share during the request the id differs, and a reply about the old
    // page must not touch the new record.
    if (!now || now->id != shared->id)
        co_return;
    if (gone || (reply && reply->takenDown)) {
        setRecord(std::nullopt, id);
    } else if (reply && reply->views != now->views) {
        now->views = reply->views;
        setRecord(now, id);
    }
}

void ShareCenter::reportChanged(const QString& id)
{
    if (!record(id))
        return;
    // A new change replaces the waiting timer, so a run of changes closer together than syncDelay
    // leads to one check after the last of them.
    if (const QPointer<QTimer> pending = pendingSync_.take(id))
        delete pending.data();
    // A child of the center: it ends with the center, so a late timer never runs.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id, timer] {
        // The entry goes first, so the map does not keep a timer that has fired. Dropping the memo
        // makes isStale() render the page afresh. The timer is in the middle of its own signal,
        // hence deleteLater.
        pendingSync_.remove(id);
        staleCache_.remove(id);
        timer->deleteLater();
        // A QCoro task starts when it is called, so the update runs on although nothing awaits it.
        if (isStale(id))
            update(id, true);
    });
    pendingSync_.insert(id, timer);
    timer->start(syncDelay);
}

// Rendering the page is the costly part, so the answer is kept with the report's stamp and reused
// while the stamp stays the same. The page is rendered with its own address, as update() would
// send it, so that the digests can be compared.
bool ShareCenter::isStale(const QString& id)
{
    const auto shared = record(id);
    if (!shared)
        return false;
    const QString stamp = host_.reportStamp(id);
    if (const auto it = staleCache_.constFind(id); it != staleCache_.constEnd() && it->version == stamp)
        return it->stale;
    const auto html = pageHTML(id, shared->url);
    // When no page can be rendered there is nothing to upload, and the answer is false.
    const bool stale = html && pageDigest(*html) != shared->digest;
    staleCache_.insert(id, StaleMemo{stamp, stale});
    return stale;
}
