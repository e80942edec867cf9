#pragma once

#include "services/LatestRelease.h"
#include "services/UpdateState.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

// Asks the update feed for the newest release, on its own at most once a day
// (only a valid answer counts as a check), and offers a newer release through
// `available` until the user takes or skips it. The user's own check answers
// with an alert. Main thread only.
class UpdateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant available READ availableValue NOTIFY availableChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)

public:
    static UpdateChecker& shared();

    // Takes the site's addresses from the settings once, and the release to
    // offer from the last stored answer.
    explicit UpdateChecker(QObject* parent = nullptr);

    std::optional<LatestRelease> available() const { return available_; }
    QVariant availableValue() const;  // a LatestRelease, or null
    bool isChecking() const { return inFlight_; }

    // Starts a quiet check when one is due; true when it did.
    bool checkIfDue();
    // Fetches the feed, or joins the fetch that is already running.
    QCoro::Task<std::optional<LatestRelease>> check();
    // The user's check: fetches, then shows what it found.
    QCoro::Task<> checkNow();

    Q_INVOKABLE void dismiss();  // skip the offered version
    Q_INVOKABLE void openDownloadPage() const;
    Q_INVOKABLE void openReleaseNotes() const;
    Q_INVOKABLE void contactSupport() const;

    // What the user's check shows; the buttons in order, the first the default.
    struct Alert {
        QString message;
        QString text;
        QStringList buttons;
        bool operator==(const Alert&) const = default;
    };
    static Alert answer(const std::optional<LatestRelease>& release, const QString& host, const QString& current);

    // Shows an alert modally and gives the index of the button chosen. A
    // message box unless the interface sets its own.
    using AlertPresenter = std::function<int(const Alert&)>;
    void setAlertPresenter(AlertPresenter presenter);

    // The release to offer: newer than the running version and not the skipped one.
    static std::optional<LatestRelease> offered(const std::optional<LatestRelease>& release,
                                                const QString& current, const UpdateState& state);

    QUrl feedAddress() const { return feed_; }

signals:
    void willChange();  // before a published value changes
    void availableChanged();
    void isCheckingChanged();
    void fetchFinished();

private:
    QCoro::Task<std::optional<LatestRelease>> fetch();
    void setAvailable(const std::optional<LatestRelease>& release);
    void setInFlight(bool inFlight);

    QUrl feed_;
    QUrl downloadPage_;
    QUrl releaseNotes_;
    QNetworkAccessManager network_;
    std::optional<LatestRelease> available_;
    bool inFlight_ = false;
    std::optional<LatestRelease> lastResult_;
    AlertPresenter presenter_;
};
