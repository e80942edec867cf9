/*
 * Turns callback-based alerts into coroutines that can be awaited. Each awaited question ends up
 * in askInWindow(), which posts the alert and suspends on the signal of a small relay object; the
 * wrappers around it pick the button labels and turn the chosen index into a bool. A failure
 * message is posted without waiting for its answer.
 */
#include "ui/main/AlertShareDialogs.h"

#include "ui/main/Alert.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

QCoro::Task<int> AlertShareDialogs::ask(QString title, QString text, QStringList buttons)
{
    return askInWindow(alert_, std::move(title), std::move(text), std::move(buttons));
}

namespace {

QCoro::Task<bool> yesOrNo(Alert& alert, QString title, QString text, QString yes, QString no)
{
    QStringList buttons;
    buttons << yes << no;
    const int chosen = co_await askInWindow(alert, std::move(title), std::move(text), std::move(buttons));
    co_return chosen == 0;
}

}  // namespace

ImportWorker::Question windowQuestion(Alert& alert)
{
    // Not a coroutine itself: the question's state lives in yesOrNo's frame, not in this lambda.
    return [&alert](QString title, QString text, QString yes, QString no) {
        return yesOrNo(alert, std::move(title), std::move(text), std::move(yes), std::move(no));
    };
}

QCoro::Task<int> askInWindow(Alert& alert, QString title, QString text, QStringList buttons)
{
    auto* box = new AlertAnswer;
    QPointer<AlertAnswer> weak(box);
    // Relies on the answer coming after ask() has returned: the wait for the signal starts only
    // below, and a signal emitted before that would be missed.
    alert.ask(title, text, buttons, [weak](int index) {
        if (weak)
            emit weak->answered(index);
    });
    const int index = co_await qCoro(box, &AlertAnswer::answered);
    // The relay has no parent, so it is freed here. The deletion is deferred because the coroutine
    // may be resumed from inside the relay's own signal.
    box->deleteLater();
    co_return index;
}

QCoro::Task<bool> AlertShareDialogs::explain(QString title, QString text)
{
    const QStringList buttons{QCoreApplication::translate("ShareCenter", "分享"),
                              QCoreApplication::translate("ShareCenter", "取消")};
    co_return co_await ask(title, text, buttons) == 0;
}

QCoro::Task<bool> AlertShareDialogs::confirmStop(QString title, QString text)
{
    const QStringList buttons{QCoreApplication::translate("ShareCenter", "停止分享"),
                              QCoreApplication::translate("ShareCenter", "取消")};
    co_return co_await ask(title, text, buttons) == 0;
}

QCoro::Task<bool> AlertShareDialogs::linkCopied(QString title, QString text)
{
    const QStringList buttons{QCoreApplication::translate("ShareCenter", "好"),
                              QCoreApplication::translate("ShareCenter", "在浏览器中打开")};
    // Index 1 is the browser button; the first button and closing the alert (-1) both give false.
    co_return co_await ask(title, text, buttons) == 1;
}

void AlertShareDialogs::showFailure(QString title, QString message)
{
    // The empty callback is allowed, as Alert tests it before calling.
    alert_.ask(title, message, {QCoreApplication::translate("ShareCenter", "好")}, {});
}

void AlertShareDialogs::copyText(const QString& text)
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void AlertShareDialogs::openAddress(const QString& address)
{
    // In strict mode a malformed address becomes an invalid URL instead of being corrected into a
    // different one.
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}
