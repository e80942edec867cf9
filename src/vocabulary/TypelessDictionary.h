#pragma once

#include <QString>

#include <vector>

// The word list of the outside dictation app Typeless, read from the reply its
// service last sent, as its local web cache keeps it. Read only; the app itself
// is never asked. That app has no Linux build, so on most machines the cache is
// absent and the import entry stays hidden (isAvailable()).
namespace TypelessDictionary {

struct Word {
    QString term;
    bool autoAdded = false;  // the reply's "auto"
    bool operator==(const Word&) const = default;
};

QString defaultURL();  // "Typeless/Partitions/no-proxy-session/Cache/Cache_Data" under the user's data folder
bool isAvailable();
// The words of every cached word-list reply, without case repeats; never fails.
std::vector<Word> read(const QString& folder);

}  // namespace TypelessDictionary
