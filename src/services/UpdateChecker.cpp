/*
 * Asks the update feed for the latest release, remembers the reply and offers it while it is newer
 * than the running version and not dismissed. checkIfDue() and checkNow() both go through check(),
 * which lets one request run at a time and shares its answer; fetch() does the network work and
 * saves the reply. checkNow() also tells the user the outcome and acts on the button chosen. The
 * coroutines can outlive the checker, so they hold a QPointer to it and test that after waiting.
 */
#include "services/UpdateChecker.h"

#include "base/Background.h"
#include "base/Settings.h"
#include "platform/system/MachineInfo.h"
#include "services/AppVersion.h"
#include "services/RecordingPrefs.h"
#include "services/UpdateSite.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QSslSocket>

using namespace Qt::StringLiterals;

namespace {

int showMessageBox(const UpdateChecker::Alert& alert)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setText(alert.message);
    box.setInformativeText(alert.text);
    QList<QAbstractButton*> buttons;
    // The first title becomes the accepting and default button. The list keeps the order of
    // alert.buttons, because the position in it is the return value, wherever the platform places
    // the buttons.
    for (const QString& title : alert.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    // -1 when no button of the list was clicked.
    return int(buttons.indexOf(box.clickedButton()));
}

std::optional<LatestRelease> storedReply()
{
    const auto body = Settings::standard().string(RecordingPrefs::Keys::updateLatest);
    return body ? LatestRelease::decode(body->toUtf8()) : std::nullopt;
}

}  // namespace

UpdateChecker& UpdateChecker::shared()
{
    // Needs the application object to exist already, as it becomes the parent and deletes the
    // checker.
    static auto* checker = new UpdateChecker(qApp);
    return *checker;
}

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent),
      feed_(UpdateSite::feed()),
      downloadPage_(UpdateSite::downloadPage()),
      releaseNotes_(UpdateSite::releaseNotes()),
      presenter_(showMessageBox)
{
    // The reply saved last time can show an update right at start, before any request. Set
    // directly, without signals, as nobody can be connected yet.
    available_ = offered(storedReply(), AppVersion::current(), UpdateState::load());
}

QVariant UpdateChecker::availableValue() const
{
    return available_ ? QVariant::fromValue(*available_) : QVariant();
}

std::optional<LatestRelease> UpdateChecker::offered(const std::optional<LatestRelease>& release,
                                                    const QString& current, const UpdateState& state)
{
    // Dismissing covers one version only: with 1.1 dismissed, a reply naming 1.1 gives none, but
    // one naming 1.2 is offered again.
    if (!release || !AppVersion::isNewer(release->version, current) || state.dismissed == release->version)
        return std::nullopt;
    return release;
}

bool UpdateChecker::checkIfDue()
{
    if (!UpdateState::load().isDue(QDateTime::currentDateTimeUtc()))
        return false;
    check();  // runs on; its result only moves `available`
    return true;
}

QCoro::Task<std::optional<LatestRelease>> UpdateChecker::check()
{
    if (inFlight_) {
        // One request at a time: a second caller takes the running one's answer.
        co_await qCoro(this, &UpdateChecker::fetchFinished);
        co_return lastResult_;
    }
    setInFlight(true);
    QPointer<UpdateChecker> self(this);
    const std::optional<LatestRelease> result = co_await fetch();
    if (!self)
        co_return result;
    // The order matters to callers waiting on fetchFinished: the result must be in place before
    // they wake, and the flag cleared, so that one who checks again starts a new request instead
    // of waiting for a signal already sent.
    lastResult_ = result;
    setInFlight(false);
    emit fetchFinished();
    co_return result;
}

QCoro::Task<std::optional<LatestRelease>> UpdateChecker::fetch()
{
    QPointer<UpdateChecker> self(this);
    // The first request loads the TLS library (OpenSSL, through Qt's plugin): tens of milliseconds,
    // just after the window's first frame, which then answers nothing. Loaded aside first.
    auto loading = inBackground([] { return QSslSocket::supportsSsl(); });
    [[maybe_unused]] const bool tls = co_await std::move(loading);  // without it the request says so
    if (!self)
        co_return std::nullopt;
    QNetworkRequest request(feed_);
    request.setRawHeader("Accept", "application/json");
    // In milliseconds: a transfer that stalls for 15 seconds is aborted and ends below as an
    // error.
    request.setTransferTimeout(15'000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QPointer<QNetworkReply> reply = network_.get(request);
    co_await reply.get();
    if (!self || !reply)  // the checker went away meanwhile, and its replies with it
        co_return std::nullopt;
    // Deletion waits for the event loop, and nothing below suspends, so the reply stays readable
    // to the end of this function.
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is invalid when no HTTP answer came at all; an answer other than 200 is refused
    // even if its body could be decoded.
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200)
        co_return std::nullopt;
    const QByteArray body = reply->readAll();
    const auto release = LatestRelease::decode(body);
    if (!release)
        co_return std::nullopt;

    // Written only after a decoded reply, so a failed request leaves the time of the last check as
    // it was. Loading first keeps the dismissed version when the state is stored.
    UpdateState state = UpdateState::load();
    state.lastCheck = QDateTime::currentDateTimeUtc();
    state.store();
    // A valid body is UTF-8 JSON, so the text keeps it byte for byte.
    Settings::standard().set(RecordingPrefs::Keys::updateLatest, QString::fromUtf8(body));
    setAvailable(offered(release, AppVersion::current(), UpdateState::load()));
    co_return release;
}

QCoro::Task<> UpdateChecker::checkNow()
{
    QPointer<UpdateChecker> self(this);
    const std::optional<LatestRelease> release = co_await check();
    if (!self)
        co_return;
    const QString current = AppVersion::current();
    const bool newer = release && AppVersion::isNewer(release->version, current);
    if (newer) {
        // Asking on purpose brings back a version skipped earlier.
        UpdateState state = UpdateState::load();
        state.dismissed.reset();
        state.store();
        // Set without offered(), since fetch() has just held this version back if it was
        // dismissed.
        setAvailable(release);
    }
    // The presenter may run its own event loop, as the message box does, so the checker can be
    // gone when it returns. With no presenter, -1 matches no button.
    const int chosen = presenter_ ? presenter_(answer(release, feed_.host(), current)) : -1;
    // The other two alerts have a single button, also index 0; without the test of newer, closing
    // them would open the download page.
    if (!self || !newer)
        co_return;
    if (chosen == 0)
        openDownloadPage();
    else if (chosen == 1)
        openReleaseNotes();
}

UpdateChecker::Alert UpdateChecker::answer(const std::optional<LatestRelease>& release, const QString& host,
                                           const QString& current)
{
    if (!release)
        return {tr("暂时查不到新版本"), tr("连不上 %1。检查一下网络，稍后再试。").arg(host), {tr("好")}};
    // checkNow() acts on these buttons by position: 0 downloads, 1 shows the notes, 2 does
    // nothing. Reorder them only together with it.
    if (AppVersion::isNewer(release->version, current))
        return {tr("Orlatch %1 可以更新了").arg(release->version), release->summaryText(),
                {tr("下载新版"), tr("看看更新了什么"), tr("以后再说")}};
    return {tr("已经是最新版本"), tr("你用的 Orlatch %1 就是最新版。").arg(current), {tr("好")}};
}

void UpdateChecker::setAlertPresenter(AlertPresenter presenter) { presenter_ = std::move(presenter); }

void UpdateChecker::dismiss()
{
    if (!available_)
        return;
    UpdateState state = UpdateState::load();
    // Must be read before setAvailable() empties available_.
    state.dismissed = available_->version;
    state.store();
    setAvailable(std::nullopt);
}

void UpdateChecker::openDownloadPage() const { QDesktopServices::openUrl(downloadPage_); }

void UpdateChecker::openReleaseNotes() const { QDesktopServices::openUrl(releaseNotes_); }

void UpdateChecker::contactSupport() const
{
    const auto url = SupportMail::url(AppVersion::current(), MachineInfo::systemRelease());
    if (!url)
        return;
    // When no mail program takes the link, the address goes to the clipboard instead. The cast is
    // there because the clipboard needs a GUI application.
    if (!QDesktopServices::openUrl(*url) && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(UpdateSite::supportAddress());
    }
}

void UpdateChecker::setAvailable(const std::optional<LatestRelease>& release)
{
    // An equal release sends no signals. Otherwise willChange goes out while the old value can
    // still be read, and availableChanged once the new one is in place.
    if (available_ == release)
        return;
    emit willChange();
    available_ = release;
    emit availableChanged();
}

void UpdateChecker::setInFlight(bool inFlight)
{
    if (inFlight_ == inFlight)
        return;
    emit willChange();
    inFlight_ = inFlight;
    emit isCheckingChanged();
}
