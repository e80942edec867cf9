#include "ask/AskIndex.h"

#include "library/TranscriptTime.h"
#include "mcp/Tokens.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QString AskPassage::text() const
{
    QStringList texts;
    texts.reserve(qsizetype(lines.size()));
    for (const AskLine& line : lines)
        texts.append(line.text);
    return texts.join(u' ');
}

namespace AskIndex {

// The tool server's passage search cuts its tokens by the same rules, so both
// share the one tokenizer.
bool isCJK(char32_t scalar) { return Tokens::isCJK(scalar); }

QStringList tokens(const QString& text) { return Tokens::tokens(text); }

bool isStopWord(const QString& folded) { return Tokens::isStopWord(folded); }

qint64 weight(const QString& text)
{
    qint64 total = 0;
    bool inWord = false;
    for (const char32_t c : text.toUcs4()) {
        if (isCJK(c)) {
            total += 1;
            inWord = false;
        } else if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            if (!inWord)
                total += 2;
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return total;
}

std::vector<AskPassage> passages(const std::vector<TranscriptParagraph>& paragraphs)
{
    std::vector<AskPassage> out;
    std::optional<AskPassage> open;
    qint64 openWeight = 0;
    for (const TranscriptParagraph& p : paragraphs) {
        const QString text = p.text.trimmed();
        if (text.isEmpty())
            continue;
        if (!open) {
            open = AskPassage{p.start, p.end, {}};
            openWeight = 0;
        } else {
            open->end = std::max(open->end, p.end);
        }
        open->lines.push_back({p.start, text});
        openWeight += weight(text);
        if (open->end - open->start >= 60.0 || openWeight > 399) {
            out.push_back(std::move(*open));
            open.reset();
        }
    }
    if (open)
        out.push_back(std::move(*open));
    return out;
}

QString fingerprint(const std::vector<TranscriptParagraph>& lines)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const TranscriptParagraph& line : lines) {
        const qint64 c = Transcript::seconds(line.start * 100);
        hash.addData(QByteArray::number(c));
        hash.addData("|");
        hash.addData(line.text.toUtf8());
        hash.addData("\n");
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString fingerprint(const std::vector<TranscriptParagraph>& paragraphs, const QString& title)
{
    std::vector<TranscriptParagraph> lines = paragraphs;
    lines.push_back(TranscriptParagraph{-1, -1, title});
    return fingerprint(lines);
}

}  // namespace AskIndex
