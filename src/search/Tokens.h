#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The search tokens shared by indexing and queries: words folded to lower case
// without accents (English stop words left out), and overlapping pairs of CJK
// characters.
namespace Tokens {

QStringList tokens(const QString& text);
// The same tokens handed out one by one, without building a list.
void forEachToken(const QString& text, const std::function<void(const QString&)>& take);

bool isCJK(char32_t c);
bool isStopWord(const QString& folded);

// Case- and diacritic-insensitive folding without a locale: "Café" gives "cafe".
QString folded(const QString& text);

}  // namespace Tokens
