/*
 * Measures text and groups paragraphs into passages. Cutter::add() appends a trimmed line to the
 * open passage and moves it to the finished ones once its span or size reaches a limit; finish()
 * adds a shorter remainder, hands everything over and leaves the cutter ready for another text.
 */
#include "search/Passages.h"

#include "search/Tokens.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

QString TextPassage::text() const
{
    qsizetype length = lines.empty() ? 0 : qsizetype(lines.size()) - 1;
    for (const PassageLine& line : lines)
        length += line.text.size();
    QString out;
    out.reserve(length);
    for (const PassageLine& line : lines) {
        if (!out.isEmpty())
            out += u' ';
        out += line.text;
    }
    return out;
}

namespace Passages {

int size(const QString& text)
{
    int total = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is judged as one code point; half a pair stands alone.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (Tokens::isCJK(c)) {
            total += 1;
            inWord = false;
        } else if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            // Counted at the first character of a run: "ab 12" gives 4, and a CJK character in the
            // middle splits a run in two.
            if (!inWord)
                total += 2;
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return total;
}

void Cutter::add(double start, double end, const QString& raw, const std::optional<QString>& speaker)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return;
    const bool prefix = speaker && (!open_ || !lastSpeaker_ || *lastSpeaker_ != *speaker);
    const QString line = prefix ? *speaker + u": "_s + text : text;
    if (!open_) {
        open_ = TextPassage{start, end, {}};
        units_ = 0;
    }
    open_->lines.push_back({start, line});
    open_->end = std::max(open_->end, end);
    units_ += size(line);
    // Tested after the line went in, so a passage may exceed the limits by its last paragraph.
    if (open_->end - open_->start >= maxSeconds || units_ >= maxSize) {
        out_.push_back(std::move(*open_));
        open_.reset();
    }
    lastSpeaker_ = speaker;
}

std::vector<TextPassage> Cutter::finish()
{
    if (open_)
        out_.push_back(std::move(*open_));
    open_.reset();
    units_ = 0;
    lastSpeaker_.reset();
    return std::move(out_);
}

}  // namespace Passages
