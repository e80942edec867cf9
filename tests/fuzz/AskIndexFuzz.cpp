// A recording's ask index: ask-index.json (its passages) and ask-vectors.bin (their
// vectors), read as asking reads them between runs and written back.
#include "Fuzz.h"

#include "ask/AskIndexFiles.h"

using namespace Qt::StringLiterals;

void Fuzz::one(QByteArrayView data)
{
    const QString folder = path(u"ask/"_s);
    if (selector(data, 2) == 0) {
        const QString file = AskIndexFiles::indexURL(folder);
        writeBytes(file, data);
        const auto index = AskIndexFiles::read(folder);
        // The bytes are decoded a second time without the file, so a refusal has to be a refusal
        // on both sides too.
        check(index == AskIndexFile::decoded(data.toByteArray()), "the file reads otherwise than its bytes");
        roundTrip(
            file, [&] { return AskIndexFiles::read(folder); },
            [&](const AskIndexFile& read) { AskIndexFiles::write(read, folder); });
    } else {
        // The row count and width the index gives, then the rows.
        if (data.size() < 2)
            return;
        // Both numbers stay within 0 to 63, which keeps the rows small and lets zero rows or zero
        // width occur: a byte of 200 gives 8.
        const int count = static_cast<unsigned char>(data[0]) % 64;
        const int dim = static_cast<unsigned char>(data[1]) % 64;
        const QString file = AskIndexFiles::vectorsURL(folder);
        writeBytes(file, data.sliced(2));
        const auto vectors = AskIndexFiles::readVectors(folder, count, dim);
        if (!vectors)
            return;
        check(vectors->size() == size_t(count), "another number of vectors than asked");
        for (const auto& v : *vectors)
            check(v.size() == size_t(dim), "a vector of another width than asked");
        // The comparison covers all the bytes after the two leading ones, so a reader that
        // accepted surplus bytes at the end would fail here.
        check(AskIndexFiles::vectorBytes(*vectors) == data.sliced(2), "the vectors write back as other bytes");
    }
}

void Fuzz::seeds(Seeds& out)
{
    std::vector<TranscriptParagraph> paragraphs;
    double at = 0;
    for (const QString& text : canaries()) {
        // Each paragraph lasts 20 seconds and the next starts 25 after it, so they run 0 to 20, 25
        // to 45 and so on without overlap.
        paragraphs.push_back({at, at + 20, text});
        at += 25;
    }
    AskIndexFile index;
    index.fingerprint = AskIndex::fingerprint(paragraphs, canaries().first());
    index.passages = AskIndex::passages(paragraphs);
    out.add(char(0), index.encoded());
    index.vectorModel = u"bge-m3"_s;
    index.vectorDim = 3;
    out.add(char(0), index.encoded());
    std::vector<std::vector<float>> vectors;
    for (size_t i = 0; i < index.passages.size(); ++i)
        vectors.push_back({0.5f, -0.25f, float(i)});
    // This follows the layout the harness takes apart: the selector 1, a byte for the row count, a
    // byte for the width, then the rows. The 3 must match the three floats in each vector above.
    out.add(char(1), QByteArray(1, char(vectors.size())) + char(3) + AskIndexFiles::vectorBytes(vectors));
}
