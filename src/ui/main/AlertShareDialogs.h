#pragma once

#include "exchange/ImportWorker.h"
#include "exchange/ShareHost.h"

#include <QObject>

class Alert;

// The share client's questions as in-window alerts; each question suspends the
// share operation until it is answered, and the main thread runs on meanwhile.
class AlertShareDialogs : public ShareDialogs {
public:
    explicit AlertShareDialogs(Alert& alert) : alert_(alert) {}

    QCoro::Task<bool> explain(QString title, QString text) override;
    QCoro::Task<bool> confirmStop(QString title, QString text) override;
    QCoro::Task<bool> linkCopied(QString title, QString text) override;
    void showFailure(QString title, QString message) override;
    void copyText(const QString& text) override;
    void openAddress(const QString& address) override;

private:
    // The index of the button chosen; -1 when the alert was closed without one.
    QCoro::Task<int> ask(QString title, QString text, QStringList buttons);

    Alert& alert_;
};

// One question as an in-window alert: the index of the button chosen, -1 when
// the alert was closed without one.
QCoro::Task<int> askInWindow(Alert& alert, QString title, QString text, QStringList buttons);
// The import worker's yes-or-no questions as in-window alerts; closing one is no.
ImportWorker::Question windowQuestion(Alert& alert);

// Carries one alert's answer to the coroutine that waits for it.
class AlertAnswer : public QObject {
    Q_OBJECT

signals:
    void answered(int index);
};
