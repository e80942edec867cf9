#pragma once

#include <QString>
#include <QStringList>

// The one splitter for lists of misheard spellings: cut at "、" "," "，" ";" "；"
// and every line break (CR LF counting as one), separators and empty parts
// dropped. Parts are not trimmed; each caller trims as it needs.
QStringList splitWrongs(const QString& text);
