#include "search/SearchIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <tuple>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

qint64 IndexRecord::totalLength() const
{
    qint64 total = 0;
    for (const TermCounts& c : counts)
        total += c.length;
    return total;
}

namespace {

// The layout, all numbers little-endian, every table 8-byte aligned:
// header, records, documents, lines, strings (UTF-8), postings, tokens.
constexpr char magic[8] = {'O', 'R', 'L', 'I', 'D', 'X', '\0', '\1'};
constexpr quint32 version = 2;
constexpr size_t headerSize = 128;
constexpr size_t recordSize = 64;  // key, stamp, info (in the strings), first doc, docs, total length
constexpr size_t docSize = 32;     // record, length, start, end, first line, lines
constexpr size_t lineSize = 24;    // start, text (in the strings)
constexpr size_t tokenSize = 16;   // token, where its postings start

struct Header {
    quint64 records = 0, docs = 0, lines = 0, tokens = 0;
    quint64 recordsAt = 0, docsAt = 0, linesAt = 0, stringsAt = 0, stringsSize = 0;
    quint64 postingsAt = 0, postingsSize = 0, tokensAt = 0, fileSize = 0;
};

template <class T>
T load(const uchar* p)
{
    return qFromLittleEndian<T>(p);
}

double loadDouble(const uchar* p)
{
    const quint64 bits = load<quint64>(p);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

quint64 doubleBits(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    return bits;
}

// Reads one LEB128 number; false past the end.
bool varint(const uchar*& p, const uchar* end, quint64& out)
{
    out = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const uchar b = *p++;
        out |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

void appendVarint(QByteArray& out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char(uchar(v) | 0x80));
        v >>= 7;
    }
    out.append(char(uchar(v)));
}

// Buffered writes to one file, with the position kept.
class Sink {
public:
    explicit Sink(std::FILE* f) : file_(f) { buffer_.reserve(capacity); }
    bool ok() const { return ok_; }
    quint64 at() const { return at_; }
    void bytes(const void* data, size_t n)
    {
        if (buffer_.size() + n > capacity)
            flush();
        if (n > capacity)
            put(data, n);
        else
            buffer_.insert(buffer_.end(), static_cast<const char*>(data), static_cast<const char*>(data) + n);
        at_ += n;
    }
    void bytes(const QByteArray& b) { bytes(b.constData(), size_t(b.size())); }
    template <class T>
    void number(T v)
    {
        uchar b[sizeof(T)];
        qToLittleEndian(v, b);
        bytes(b, sizeof(T));
    }
    void pad()
    {
        static const char zeros[8] = {};
        bytes(zeros, (8 - at_ % 8) % 8);
    }
    bool flush()
    {
        put(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok_ && std::fflush(file_) == 0;
    }

private:
    static constexpr size_t capacity = 1 << 16;
    void put(const void* data, size_t n)
    {
        if (ok_ && n && std::fwrite(data, 1, n, file_) != n)
            ok_ = false;
    }

    std::FILE* file_;
    std::vector<char> buffer_;
    quint64 at_ = 0;
    bool ok_ = true;
};

}  // namespace

struct SearchIndex::Impl {
    const uchar* data = nullptr;
    size_t size = 0;
    Header h;

    ~Impl()
    {
        if (data)
            ::munmap(const_cast<uchar*>(data), size);
    }
    void release(quint64 from, quint64 to) const;

    const uchar* record(size_t r) const { return data + h.recordsAt + r * recordSize; }
    const uchar* doc(size_t i) const { return data + h.docsAt + i * docSize; }
    const uchar* line(size_t i) const { return data + h.linesAt + i * lineSize; }
    const uchar* token(size_t i) const { return data + h.tokensAt + i * tokenSize; }

    bool inStrings(quint64 offset, quint64 length) const
    {
        return offset <= h.stringsSize && length <= h.stringsSize - offset;
    }
    QByteArray string(quint64 offset, quint64 length) const
    {
        if (!inStrings(offset, length))
            return {};
        return QByteArray(reinterpret_cast<const char*>(data + h.stringsAt + offset), qsizetype(length));
    }

    // The postings of the token at `index` of the token table.
    void postingsOf(size_t index, const std::function<void(size_t, int)>& take) const
    {
        const quint64 from = load<quint64>(token(index) + 8);
        const quint64 to = index + 1 < h.tokens ? load<quint64>(token(index + 1) + 8) : h.postingsSize;
        if (from > to || to > h.postingsSize)
            return;
        const uchar* p = data + h.postingsAt + from;
        const uchar* end = data + h.postingsAt + to;
        quint64 doc = 0;
        while (p < end) {
            quint64 gap = 0, count = 0;
            if (!varint(p, end, gap) || !varint(p, end, count))
                return;
            doc += gap;
            if (doc >= h.docs)
                return;
            take(size_t(doc), int(count));
        }
    }

    bool validate()
    {
        if (size < headerSize || std::memcmp(data, magic, 8) != 0 || load<quint32>(data + 8) != version)
            return false;
        const uchar* p = data + 16;
        quint64* fields[] = {&h.records,   &h.docs,        &h.lines,      &h.tokens,      &h.recordsAt,
                             &h.docsAt,    &h.linesAt,     &h.stringsAt,  &h.stringsSize, &h.postingsAt,
                             &h.postingsSize, &h.tokensAt, &h.fileSize};
        for (quint64* f : fields) {
            *f = load<quint64>(p);
            p += 8;
        }
        if (h.fileSize != size)
            return false;
        const auto fits = [&](quint64 at, quint64 count, quint64 each) {
            return at <= size && (each == 0 || count <= (size - at) / each);
        };
        if (!fits(h.recordsAt, h.records, recordSize) || !fits(h.docsAt, h.docs, docSize)
            || !fits(h.linesAt, h.lines, lineSize) || !fits(h.stringsAt, h.stringsSize, 1)
            || !fits(h.postingsAt, h.postingsSize, 1) || !fits(h.tokensAt, h.tokens, tokenSize))
            return false;
        quint64 nextDoc = 0;
        for (quint64 r = 0; r < h.records; ++r) {
            const uchar* e = record(size_t(r));
            if (!inStrings(load<quint64>(e), load<quint32>(e + 8)) || !inStrings(load<quint64>(e + 16), load<quint32>(e + 12))
                || !inStrings(load<quint64>(e + 24), load<quint32>(e + 32)))
                return false;
            if (load<quint64>(e + 40) != nextDoc || load<quint64>(e + 48) > h.docs - nextDoc)
                return false;
            nextDoc += load<quint64>(e + 48);
        }
        if (nextDoc != h.docs)
            return false;
        for (quint64 i = 0; i < h.docs; ++i) {
            const uchar* e = doc(size_t(i));
            const quint64 first = load<quint32>(e + 24);
            if (load<quint32>(e) >= h.records || first > h.lines || load<quint32>(e + 28) > h.lines - first)
                return false;
        }
        return true;
    }
};

std::unique_ptr<SearchIndex> SearchIndex::open(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    std::unique_ptr<SearchIndex> out;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= qint64(headerSize)) {
        void* mapped = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            out.reset(new SearchIndex);
            out->d = std::make_unique<Impl>();
            out->d->data = static_cast<const uchar*>(mapped);
            out->d->size = size_t(status.st_size);
            if (!out->d->validate())
                out.reset();
        }
    }
    ::close(fd);
    return out;
}

SearchIndex::~SearchIndex() = default;

size_t SearchIndex::recordCount() const { return size_t(d->h.records); }
QString SearchIndex::key(size_t r) const
{
    const uchar* e = d->record(r);
    return QString::fromUtf8(d->string(load<quint64>(e), load<quint32>(e + 8)));
}
QByteArray SearchIndex::stamp(size_t r) const
{
    const uchar* e = d->record(r);
    return d->string(load<quint64>(e + 16), load<quint32>(e + 12));
}
QByteArray SearchIndex::info(size_t r) const
{
    const uchar* e = d->record(r);
    return d->string(load<quint64>(e + 24), load<quint32>(e + 32));
}
size_t SearchIndex::firstDoc(size_t r) const { return size_t(load<quint64>(d->record(r) + 40)); }
size_t SearchIndex::docCount(size_t r) const { return size_t(load<quint64>(d->record(r) + 48)); }
qint64 SearchIndex::totalLength(size_t r) const { return qint64(load<quint64>(d->record(r) + 56)); }

size_t SearchIndex::docCount() const { return size_t(d->h.docs); }
size_t SearchIndex::recordOf(size_t doc) const { return load<quint32>(d->doc(doc)); }
int SearchIndex::length(size_t doc) const { return int(load<quint32>(d->doc(doc) + 4)); }

TextPassage SearchIndex::passage(size_t doc) const
{
    const uchar* e = d->doc(doc);
    TextPassage out{loadDouble(e + 8), loadDouble(e + 16), {}};
    const size_t first = load<quint32>(e + 24);
    const size_t count = load<quint32>(e + 28);
    out.lines.reserve(count);
    for (size_t i = first; i < first + count; ++i) {
        const uchar* l = d->line(i);
        out.lines.push_back({loadDouble(l), QString::fromUtf8(d->string(load<quint64>(l + 8), load<quint32>(l + 16)))});
    }
    return out;
}

void SearchIndex::postings(quint64 token, const std::function<void(size_t, int)>& take) const
{
    size_t low = 0;
    size_t high = size_t(d->h.tokens);
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (load<quint64>(d->token(middle)) < token)
            low = middle + 1;
        else
            high = middle;
    }
    if (low >= d->h.tokens || load<quint64>(d->token(low)) != token)
        return;
    d->postingsOf(low, take);
}

qint64 SearchIndex::fileSize() const { return qint64(d->size); }

namespace {

// One record of the new file, from an old file or handed in.
struct Source {
    const SearchIndex* base = nullptr;
    size_t baseRecord = 0;
    const IndexRecord* added = nullptr;
    quint64 firstDoc = 0;  // in the new file
    size_t baseIndex = 0;  // which old file
};

// A handed-in document's count of one token.
struct Posting {
    quint64 key;
    quint32 doc;
    quint32 count;
};

}  // namespace

void SearchIndex::Impl::release(quint64 from, quint64 to) const
{
    // Pages read once while writing a new file need not stay in this process's memory;
    // the file's pages stay in the system's cache.
    const quint64 page = quint64(::sysconf(_SC_PAGESIZE));
    const quint64 start = (from + page - 1) / page * page;
    const quint64 end = std::min<quint64>(to, size) / page * page;
    if (end > start)
        ::madvise(const_cast<uchar*>(data) + start, size_t(end - start), MADV_DONTNEED);
}

bool SearchIndex::write(const QString& path, const SearchIndex* base, const std::function<bool(size_t)>& keep,
                        const std::vector<const IndexRecord*>& added)
{
    std::vector<Base> bases;
    if (base)
        bases.push_back({base, keep, {}});
    return write(path, bases, added);
}

bool SearchIndex::write(const QString& path, const std::vector<Base>& bases, const std::vector<const IndexRecord*>& added)
{
    std::vector<Source> sources;
    // For each old file, where each of its documents goes (~0: dropped).
    std::vector<std::vector<quint32>> renumbered(bases.size());
    quint64 docs = 0;
    for (size_t b = 0; b < bases.size(); ++b) {
        const SearchIndex* base = bases[b].index;
        renumbered[b].assign(base->docCount(), ~quint32(0));
        for (size_t r = 0; r < base->recordCount(); ++r) {
            if (bases[b].keep && !bases[b].keep(r))
                continue;
            sources.push_back({base, r, nullptr, docs, b});
            for (size_t k = 0, first = base->firstDoc(r); k < base->docCount(r); ++k)
                renumbered[b][first + k] = quint32(docs + k);
            docs += base->docCount(r);
        }
    }
    for (const IndexRecord* a : added) {
        sources.push_back({nullptr, 0, a, docs});
        docs += a->passages.size();
    }
    if (docs >= ~quint32(0))
        return false;
    const auto docsOf = [](const Source& s) { return s.base ? s.base->docCount(s.baseRecord) : s.added->passages.size(); };
    // A document's first line in its old file and its line count.
    const auto linesOf = [](const Source& s, size_t k) -> std::pair<size_t, size_t> {
        if (!s.base)
            return {0, s.added->passages[k].lines.size()};
        const uchar* e = s.base->d->doc(s.base->firstDoc(s.baseRecord) + k);
        return {load<quint32>(e + 24), load<quint32>(e + 28)};
    };

    const QString temporary = QFileInfo(path).absolutePath() + u"/."_s + QFileInfo(path).fileName() + u'.'
                              + QUuid::createUuid().toString(QUuid::Id128) + u".part"_s;
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Tokens and strings go to files of their own while the tables are written, then
    // are copied behind them: nothing of the whole library is held in memory at once.
    std::FILE* file = ::fdopen(fd, "wb");
    std::FILE* tokens = std::tmpfile();
    std::FILE* strings = std::tmpfile();
    if (!file || !tokens || !strings) {
        if (file)
            std::fclose(file);
        else
            ::close(fd);
        for (std::FILE* f : {tokens, strings})
            if (f)
                std::fclose(f);
        ::unlink(temporaryName.constData());
        return false;
    }
    Sink out(file);
    Sink stringSink(strings);
    Sink tokenSink(tokens);
    const auto put = [&](const char* data, size_t n) {
        const quint64 at = stringSink.at();
        stringSink.bytes(data, n);
        return at;
    };
    const auto copy = [&](Sink& sink, std::FILE* from) {
        bool good = sink.flush() && std::fseek(from, 0, SEEK_SET) == 0;
        std::vector<char> buffer(1 << 16);
        while (good) {
            const size_t n = std::fread(buffer.data(), 1, buffer.size(), from);
            if (n == 0)
                break;
            out.bytes(buffer.data(), n);
        }
        good = good && !std::ferror(from);
        std::fclose(from);
        return good;
    };

    Header h;
    h.records = sources.size();
    h.docs = docs;
    for (const Source& s : sources)
        for (size_t k = 0; k < docsOf(s); ++k)
            h.lines += linesOf(s, k).second;
    h.recordsAt = headerSize;
    h.docsAt = h.recordsAt + h.records * recordSize;
    h.linesAt = h.docsAt + h.docs * docSize;
    h.stringsAt = h.linesAt + h.lines * lineSize;

    out.bytes(QByteArray(int(headerSize), '\0'));
    for (const Source& s : sources) {
        const QByteArray key = s.base ? s.base->key(s.baseRecord).toUtf8() : s.added->key.toUtf8();
        const QByteArray stamp = s.base ? s.base->stamp(s.baseRecord) : s.added->stamp;
        const QByteArray info = !s.base                       ? s.added->info
                                : bases[s.baseIndex].info ? bases[s.baseIndex].info(s.baseRecord)
                                                          : s.base->info(s.baseRecord);
        out.number<quint64>(put(key.constData(), size_t(key.size())));
        out.number<quint32>(quint32(key.size()));
        out.number<quint32>(quint32(stamp.size()));
        out.number<quint64>(put(stamp.constData(), size_t(stamp.size())));
        out.number<quint64>(put(info.constData(), size_t(info.size())));
        out.number<quint32>(quint32(info.size()));
        out.number<quint32>(0);
        out.number<quint64>(s.firstDoc);
        out.number<quint64>(docsOf(s));
        out.number<quint64>(quint64(s.base ? s.base->totalLength(s.baseRecord) : s.added->totalLength()));
    }
    quint64 lineAt = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        for (size_t k = 0; k < docsOf(s); ++k) {
            double start = 0, end = 0;
            int length = 0;
            if (s.base) {
                const uchar* e = s.base->d->doc(s.base->firstDoc(s.baseRecord) + k);
                start = loadDouble(e + 8);
                end = loadDouble(e + 16);
                length = int(load<quint32>(e + 4));
            } else {
                start = s.added->passages[k].start;
                end = s.added->passages[k].end;
                length = k < s.added->counts.size() ? s.added->counts[k].length : 0;
            }
            const size_t count = linesOf(s, k).second;
            out.number<quint32>(quint32(i));
            out.number<quint32>(quint32(length));
            out.number<quint64>(doubleBits(start));
            out.number<quint64>(doubleBits(end));
            out.number<quint32>(quint32(lineAt));
            out.number<quint32>(quint32(count));
            lineAt += count;
        }
    }
    const auto line = [&](double start, const char* text, size_t n) {
        out.number<quint64>(doubleBits(start));
        out.number<quint64>(put(text, n));
        out.number<quint32>(quint32(n));
        out.number<quint32>(0);
    };
    std::vector<quint64> stringsDone;
    for (const Base& b : bases)
        stringsDone.push_back(b.index->d->h.stringsAt);
    for (const Source& s : sources) {
        for (size_t k = 0; k < docsOf(s); ++k) {
            if (!s.base) {
                for (const PassageLine& l : s.added->passages[k].lines) {
                    const QByteArray text = l.text.toUtf8();
                    line(l.start, text.constData(), size_t(text.size()));
                }
                continue;
            }
            const Impl& b = *s.base->d;
            const auto [first, count] = linesOf(s, k);
            for (size_t l = first; l < first + count; ++l) {
                const uchar* e = b.line(l);
                const quint64 offset = load<quint64>(e + 8);
                const quint64 length = load<quint32>(e + 16);
                if (b.inStrings(offset, length))
                    line(loadDouble(e), reinterpret_cast<const char*>(b.data + b.h.stringsAt + offset), size_t(length));
                else
                    line(loadDouble(e), nullptr, 0);
                // The texts are read in the order they were written: pass them once.
                if (b.inStrings(offset, length) && b.h.stringsAt + offset > stringsDone[s.baseIndex] + (1 << 20)) {
                    b.release(stringsDone[s.baseIndex], b.h.stringsAt + offset);
                    stringsDone[s.baseIndex] = b.h.stringsAt + offset;
                }
            }
        }
    }
    for (const Base& b : bases) {
        const Impl& i = *b.index->d;
        i.release(i.h.docsAt, i.h.stringsAt + i.h.stringsSize);
    }
    h.stringsSize = stringSink.at();
    const bool copiedStrings = copy(stringSink, strings);
    bool ok = stringSink.ok() && copiedStrings;
    out.pad();
    h.postingsAt = out.at();

    // The postings: for each token in order, those of the old files (of the records
    // kept, renumbered) in their order, then those of the records handed in, which come
    // after them. The handed-in ones are sorted by token; the old files' token tables
    // are merged through a small heap, one cursor per file.
    std::vector<Posting> fresh;
    {
        size_t total = 0;
        for (const Source& s : sources)
            if (s.added)
                for (size_t k = 0; k < s.added->counts.size() && k < s.added->passages.size(); ++k)
                    total += s.added->counts[k].tokens.size();
        fresh.reserve(total);
        for (const Source& s : sources) {
            if (!s.added)
                continue;
            for (size_t k = 0; k < s.added->counts.size() && k < s.added->passages.size(); ++k) {
                const TermCounts& c = s.added->counts[k];
                for (size_t t = 0; t < c.tokens.size() && t < c.counts.size(); ++t)
                    fresh.push_back({c.tokens[t], quint32(s.firstDoc + k), c.counts[t]});
            }
        }
        std::sort(fresh.begin(), fresh.end(),
                  [](const Posting& a, const Posting& b) { return a.key != b.key ? a.key < b.key : a.doc < b.doc; });
    }
    struct Cursor {
        size_t base;
        size_t token;
        quint64 key;
    };
    std::vector<Cursor> heap;
    const auto later = [](const Cursor& a, const Cursor& b) { return a.key != b.key ? a.key > b.key : a.base > b.base; };
    for (size_t b = 0; b < bases.size(); ++b)
        if (bases[b].index->d->h.tokens > 0)
            heap.push_back({b, 0, load<quint64>(bases[b].index->d->token(0))});
    std::make_heap(heap.begin(), heap.end(), later);
    std::vector<quint64> releasedTo(bases.size());
    std::vector<quint64> tokensDone(bases.size());
    for (size_t b = 0; b < bases.size(); ++b) {
        releasedTo[b] = bases[b].index->d->h.postingsAt;
        tokensDone[b] = bases[b].index->d->h.tokensAt;
    }
    QByteArray list;
    size_t next = 0;  // in `fresh`
    while (!heap.empty() || next < fresh.size()) {
        const quint64 oldKey = heap.empty() ? ~quint64(0) : heap.front().key;
        const quint64 newKey = next < fresh.size() ? fresh[next].key : ~quint64(0);
        const quint64 key = std::min(oldKey, newKey);
        list.clear();
        quint64 last = 0;
        const auto add = [&](quint64 doc, quint64 count) {
            appendVarint(list, doc - last);
            appendVarint(list, count);
            last = doc;
        };
        while (!heap.empty() && heap.front().key == key) {
            std::pop_heap(heap.begin(), heap.end(), later);
            Cursor& c = heap.back();
            const Impl& b = *bases[c.base].index->d;
            const std::vector<quint32>& to = renumbered[c.base];
            const quint64 from = load<quint64>(b.token(c.token) + 8);
            const quint64 until = c.token + 1 < b.h.tokens ? load<quint64>(b.token(c.token + 1) + 8) : b.h.postingsSize;
            if (from <= until && until <= b.h.postingsSize) {
                const uchar* p = b.data + b.h.postingsAt + from;
                const uchar* end = b.data + b.h.postingsAt + until;
                quint64 doc = 0;
                while (p < end) {
                    quint64 gap = 0, count = 0;
                    if (!varint(p, end, gap) || !varint(p, end, count))
                        break;
                    doc += gap;
                    if (doc >= to.size())
                        break;
                    if (to[doc] != ~quint32(0))
                        add(to[doc], count);
                }
                if (b.h.postingsAt + until > releasedTo[c.base] + (1 << 20)) {
                    b.release(releasedTo[c.base], b.h.postingsAt + until);
                    releasedTo[c.base] = b.h.postingsAt + until;
                }
            }
            if (b.h.tokensAt + c.token * tokenSize > tokensDone[c.base] + (1 << 20)) {
                b.release(tokensDone[c.base], b.h.tokensAt + c.token * tokenSize);
                tokensDone[c.base] = b.h.tokensAt + c.token * tokenSize;
            }
            if (++c.token < b.h.tokens) {
                c.key = load<quint64>(b.token(c.token));
                std::push_heap(heap.begin(), heap.end(), later);
            } else {
                heap.pop_back();
            }
        }
        for (; next < fresh.size() && fresh[next].key == key; ++next)
            add(fresh[next].doc, fresh[next].count);
        if (list.isEmpty())
            continue;
        tokenSink.number<quint64>(key);
        tokenSink.number<quint64>(out.at() - h.postingsAt);
        out.bytes(list);
        ++h.tokens;
    }
    fresh = {};
    for (const Base& b : bases) {
        const Impl& i = *b.index->d;
        i.release(i.h.postingsAt, i.size);
    }
    h.postingsSize = out.at() - h.postingsAt;
    out.pad();
    h.tokensAt = out.at();
    const bool copiedTokens = copy(tokenSink, tokens);
    ok = ok && tokenSink.ok() && copiedTokens;
    h.fileSize = out.at();

    // The header last, now that every table's place is known.
    ok = ok && out.flush() && out.ok() && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        Sink head(file);
        head.bytes(magic, 8);
        head.number<quint32>(version);
        head.number<quint32>(0);
        for (const quint64 v : {h.records, h.docs, h.lines, h.tokens, h.recordsAt, h.docsAt, h.linesAt, h.stringsAt,
                                h.stringsSize, h.postingsAt, h.postingsSize, h.tokensAt, h.fileSize})
            head.number<quint64>(v);
        // No sync: a cache, and a file cut short by a crash does not open.
        ok = head.flush() && head.ok();
    }
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = ::rename(temporaryName.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        ::unlink(temporaryName.constData());
    return ok;
}
