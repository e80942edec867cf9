/*
 * Cuts a transcript into passages with the shared cutter, and hashes its lines so that a changed
 * start, text or title shows.
 */
#include "ask/AskIndex.h"

#include "library/TranscriptTime.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace AskIndex {

std::vector<AskPassage> passages(const std::vector<TranscriptParagraph>& paragraphs)
{
    Passages::Cutter cutter;
    for (const TranscriptParagraph& p : paragraphs)
        cutter.add(p.start, p.end, p.text);
    return cutter.finish();
}

QString fingerprint(const std::vector<TranscriptParagraph>& lines)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const TranscriptParagraph& line : lines) {
        // Starts are hashed as whole numbers, in hundredths: 12.5 s becomes 1250.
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
    // The title is hashed as one more line, so renaming a recording changes its fingerprint too.
    lines.push_back(TranscriptParagraph{-1, -1, title});
    return fingerprint(lines);
}

}  // namespace AskIndex
