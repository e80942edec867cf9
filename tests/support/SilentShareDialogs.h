#pragma once

#include "exchange/ShareCenter.h"

// Share questions for tests that only read share records or delete pages:
// every question is declined and nothing is shown.
class SilentShareDialogs : public ShareDialogs {
public:
    QCoro::Task<bool> explain(QString, QString) override { co_return false; }
    QCoro::Task<bool> confirmStop(QString, QString) override { co_return false; }
    QCoro::Task<bool> linkCopied(QString, QString) override { co_return false; }
    void showFailure(QString, QString) override {}
    void copyText(const QString&) override {}
    void openAddress(const QString&) override {}
};
