#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class SessionStore;

// What the share client needs of the app: the library, the report and its page,
// and the app log. The app model provides the real one.
class ShareHost {
public:
    virtual ~ShareHost() = default;

    virtual SessionStore& store() = 0;
    // The report page rendered for sharing (no marks, no time links) with the share
    // site and the page's own address; none when the recording has no report.
    virtual std::optional<QString> sharedPage(const QString& id, const QString& site,
                                              const std::optional<QString>& pageAddress) = 0;
    // True when the report's language is Chinese (simplified or traditional).
    virtual bool reportIsChinese(const QString& id) = 0;
    // Changes whenever the report or anything its page shows changes.
    virtual QString reportStamp(const QString& id) = 0;

    virtual bool reportReadable(const QString& id) = 0;
    virtual void startReport(const QString& id) = 0;  // options off
    virtual bool reportRunning(const QString& id) = 0;
    virtual std::optional<QString> reportError(const QString& id) = 0;

    virtual void log(const QString& line) = 0;
};

// The share client's questions and notices; the window shows them as modal
// dialogs without blocking the main thread.
class ShareDialogs {
public:
    virtual ~ShareDialogs() = default;

    // The first-share explanation; true when the user chose "分享".
    virtual QCoro::Task<bool> explain(QString title, QString text) = 0;
    // The stop question; true when the user chose "停止分享".
    virtual QCoro::Task<bool> confirmStop(QString title, QString text) = 0;
    // The link-copied notice; true when the user chose "在浏览器中打开".
    virtual QCoro::Task<bool> linkCopied(QString title, QString text) = 0;
    virtual void showFailure(QString title, QString message) = 0;

    virtual void copyText(const QString& text) = 0;
    virtual void openAddress(const QString& address) = 0;
};
