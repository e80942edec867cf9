#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>

// The languages running live transcribers listen in and running file
// transcriptions read in, each counted once per user; the speech-asset
// reservation never releases one of them.
class LocaleSet {
public:
    static LocaleSet& shared();

    void insert(const QString& id);
    void remove(const QString& id);  // one registration; an absent id is left alone
    QSet<QString> ids() const;

private:
    mutable std::mutex lock_;
    QHash<QString, int> ids_;
};
