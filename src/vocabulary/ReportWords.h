#pragma once

#include <QString>

// The common-word test of the web report, which the vocabulary suggestions share.
namespace ReportWords {

// True when every character is an ASCII letter and the lower-cased text is a line of
// the system word list /usr/share/dict/words (read once per process; unreadable = empty).
bool isCommonWord(const QString& text);

}  // namespace ReportWords
