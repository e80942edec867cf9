/*
 * Stores records, their passages and the postings of their tokens in one file that is read through
 * a memory map. open() maps it and has validate() check the header, the offsets and the tables
 * that searches share; record bodies and token blocks are checked when first needed, and the
 * outcome is remembered. postings() finds the block, then the token, and decodes its list. write()
 * merges the kept records of old files with records handed in, sends tables, strings and tokens
 * through separate Sinks, fills in the record table and header last, and renames the result into
 * place.
 */
#include "search/SearchIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <tuple>
#include <utility>

#include <zlib.h>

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
// header, records, documents, lines, strings (UTF-8), postings, tokens, token blocks.
// The strings hold every record's key, stamp and info first (the heads), then each
// record's line texts and data in turn (its body).
constexpr char magic[8] = {'O', 'R', 'L', 'I', 'D', 'X', '\0', '\1'};
constexpr quint32 version = 3;
constexpr size_t headerSize = 256;
constexpr size_t headerCrcAt = 12;
// Sixteen 8-byte fields start at byte 16, so this is 16 + 128 = 144, right behind the last one.
// Adding a field to Header moves it.
constexpr size_t tablesCrcAt = 16 + 16 * 8;
// key, stamp, info, data (in the strings), first doc, docs, total length, body, its CRCs
constexpr size_t recordSize = 96;
constexpr size_t docSize = 32;    // record, length, start, end, first line, lines
constexpr size_t lineSize = 24;   // start, text (in the strings)
constexpr size_t tokenSize = 16;  // token, where its postings start
constexpr size_t blockSize = 24;  // first token, where its postings end, CRCs of its tokens and postings
// A block is the unit that is checked: finding a token costs the CRCs of at most 256 entries and
// their postings instead of those of the whole tables.
constexpr size_t blockTokens = 256;

struct Header {
    quint64 records = 0, docs = 0, lines = 0, tokens = 0;
    quint64 recordsAt = 0, docsAt = 0, linesAt = 0, stringsAt = 0, stringsSize = 0;
    quint64 postingsAt = 0, postingsSize = 0, tokensAt = 0, blocksAt = 0, blocks = 0, heads = 0, fileSize = 0;

    // The order here is the order in the file, as validate() and write() both walk this list;
    // moving a field changes the format.
    std::array<quint64*, 16> fields()
    {
        return {&records, &docs, &lines, &tokens, &recordsAt, &docsAt, &linesAt, &stringsAt, &stringsSize,
                &postingsAt, &postingsSize, &tokensAt, &blocksAt, &blocks, &heads, &fileSize};
    }
};

quint32 crc(quint32 from, const void* data, quint64 size)
{
    return quint32(::crc32_z(from, static_cast<const Bytef*>(data), size_t(size)));
}

// The CRC of two runs of bytes one after the other.
quint32 crcThen(quint32 first, quint32 second, quint64 secondSize)
{
    return quint32(::crc32_combine(first, second, z_off_t(secondSize)));
}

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

template <class T>
void store(uchar* p, T v)
{
    qToLittleEndian(v, p);
}

// Reads one LEB128 number; false past the end.
bool varint(const uchar*& p, const uchar* end, quint64& out)
{
    out = 0;
    // Seven bits to a byte, lowest first, with the top bit set while more follow: AC 02 gives 0x2C
    // + (2 << 7) = 300. Ten bytes are the most that is read, so a damaged run can't shift past the
    // 64 bits.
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

// Buffered writes to one file, with the position and a CRC of what went through kept
// (taken over the buffer in large runs, not write by write).
class Sink {
public:
    explicit Sink(std::FILE* f) : file_(f) { buffer_.reserve(capacity); }
    bool ok() const { return ok_; }
    quint64 at() const { return at_; }
    // The CRC of what was written since the last call.
    quint32 takeCrc()
    {
        sum();
        // Bytes still in the buffer may not be summed yet, hence sum() first. Resetting to 0
        // starts the next run, which is how one stream yields a separate CRC for each table,
        // record or block.
        return std::exchange(crc_, 0);
    }
    // Whether what is written counts towards the CRC.
    void counting(bool on)
    {
        sum();
        counting_ = on;
    }
    void bytes(const void* data, size_t n)
    {
        // A write that doesn't fit empties the buffer first, so the bytes keep their order in the
        // file and in the CRC. One larger than the buffer goes straight to the file and is summed
        // here, since sum() sees the buffer alone.
        if (buffer_.size() + n > capacity)
            flush();
        if (n > capacity) {
            if (counting_)
                crc_ = crc(crc_, data, n);
            put(data, n);
        } else {
            buffer_.insert(buffer_.end(), static_cast<const char*>(data), static_cast<const char*>(data) + n);
        }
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
        // At 13 this adds 3 zeros, at 16 none.
        static const char zeros[8] = {};
        bytes(zeros, (8 - at_ % 8) % 8);
    }
    bool flush()
    {
        sum();
        put(buffer_.data(), buffer_.size());
        buffer_.clear();
        summed_ = 0;
        return ok_ && std::fflush(file_) == 0;
    }

private:
    static constexpr size_t capacity = 1 << 16;
    void put(const void* data, size_t n)
    {
        if (ok_ && n && std::fwrite(data, 1, n, file_) != n)
            ok_ = false;
    }
    void sum()
    {
        if (counting_)
            crc_ = crc(crc_, buffer_.data() + summed_, buffer_.size() - summed_);
        summed_ = buffer_.size();
    }

    std::FILE* file_;
    std::vector<char> buffer_;
    size_t summed_ = 0;  // how much of the buffer the CRC has taken
    quint64 at_ = 0;
    quint32 crc_ = 0;
    bool counting_ = true;
    bool ok_ = true;
};

// `unchecked` has to be 0, the value that make_unique() gives the fresh arrays in validate().
enum : uchar { unchecked = 0, good = 1, bad = 2 };

}  // namespace

struct SearchIndex::Impl {
    const uchar* data = nullptr;
    size_t size = 0;
    Header h;
    // What the checks of the records and the token blocks found, kept for the file's life.
    std::unique_ptr<std::atomic<uchar>[]> recordChecks;
    std::unique_ptr<std::atomic<uchar>[]> blockChecks;
    // Set when a check fails and not cleared. While it is false, nothing bad has been found so
    // far, which says nothing of parts not yet checked.
    mutable std::atomic<bool> anyBad = false;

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
    const uchar* block(size_t b) const { return data + h.blocksAt + b * blockSize; }

    bool inStrings(quint64 offset, quint64 length) const
    {
        // Compared by subtraction, as offset + length could wrap around with numbers read from a
        // file.
        return offset <= h.stringsSize && length <= h.stringsSize - offset;
    }
    QByteArray string(quint64 offset, quint64 length) const
    {
        // A range outside the strings yields an empty array; one inside is copied, so the result
        // doesn't depend on the mapping.
        if (!inStrings(offset, length))
            return {};
        return QByteArray(reinterpret_cast<const char*>(data + h.stringsAt + offset), qsizetype(length));
    }

    // A record's line entries: the lines of its documents, one run.
    std::pair<quint64, quint64> linesOf(size_t r) const
    {
        const quint64 first = load<quint64>(record(r) + 40);
        const quint64 count = load<quint64>(record(r) + 48);
        if (count == 0)
            return {0, 0};
        const uchar* last = doc(size_t(first + count - 1));
        return {load<quint32>(doc(size_t(first)) + 24), quint64(load<quint32>(last + 24)) + load<quint32>(last + 28)};
    }

    bool checkRecord(size_t r, bool releaseAfter) const
    {
        std::atomic<uchar>& known = recordChecks[r];
        // Two threads may both find the record unchecked and do the sums twice; no lock is needed,
        // as both store an outcome for the same bytes. A known outcome returns at once, before any
        // release.
        if (const uchar k = known.load(std::memory_order_acquire); k != unchecked)
            return k == good;
        const uchar* e = record(r);
        const auto [firstLine, endLine] = linesOf(r);
        const quint64 bodyAt = load<quint64>(e + 72);
        const quint64 bodySize = load<quint64>(e + 80);
        const bool ok = crc(0, line(size_t(firstLine)), (endLine - firstLine) * lineSize) == load<quint32>(e + 88)
                        && crc(0, data + h.stringsAt + bodyAt, bodySize) == load<quint32>(e + 92);
        known.store(ok ? good : bad, std::memory_order_release);
        if (!ok)
            anyBad = true;
        if (releaseAfter) {
            release(h.linesAt + firstLine * lineSize, h.linesAt + endLine * lineSize);
            release(h.stringsAt + bodyAt, h.stringsAt + bodyAt + bodySize);
        }
        return ok;
    }

    // The token entries of a block, and where its postings start and end.
    struct Block {
        size_t first = 0, end = 0;
        quint64 from = 0, to = 0;
    };
    Block blockAt(size_t b) const
    {
        Block out;
        // With 600 tokens, block 2 takes entries 512 to 599. The end of the postings comes from
        // the block table, as the last token has no neighbour in the block to tell it.
        out.first = b * blockTokens;
        out.end = std::min<size_t>(out.first + blockTokens, size_t(h.tokens));
        out.from = load<quint64>(token(out.first) + 8);
        out.to = load<quint64>(block(b) + 8);
        return out;
    }
    bool checkBlock(size_t b) const
    {
        std::atomic<uchar>& known = blockChecks[b];
        if (const uchar k = known.load(std::memory_order_acquire); k != unchecked)
            return k == good;
        const Block k = blockAt(b);
        // The range is tested before the CRCs because `from` comes from a token entry that nothing
        // has checked yet, and a wrong one would send the sum outside the postings.
        const bool ok = k.from <= k.to && k.to <= h.postingsSize
                        && crc(0, token(k.first), (k.end - k.first) * tokenSize) == load<quint32>(block(b) + 16)
                        && crc(0, data + h.postingsAt + k.from, k.to - k.from) == load<quint32>(block(b) + 20);
        known.store(ok ? good : bad, std::memory_order_release);
        if (!ok)
            anyBad = true;
        return ok;
    }

    // Where the postings of the token at `index` of the token table lie, within its block.
    std::pair<quint64, quint64> postingsRange(size_t index) const
    {
        const quint64 from = load<quint64>(token(index) + 8);
        // A list ends where the next token's begins. The last token of a block, such as index 255,
        // takes its end from the block entry instead, because the next token entry belongs to a
        // block that may not have been checked.
        const quint64 to = (index + 1) % blockTokens != 0 && index + 1 < h.tokens ? load<quint64>(token(index + 1) + 8)
                                                                                  : load<quint64>(block(index / blockTokens) + 8);
        return {from, to};
    }

    // The postings of the token at `index` of the token table (its block checked).
    void postingsOf(size_t index, const std::function<void(size_t, int)>& take) const
    {
        const auto [from, to] = postingsRange(index);
        if (from > to || to > h.postingsSize)
            return;
        const uchar* p = data + h.postingsAt + from;
        const uchar* end = data + h.postingsAt + to;
        quint64 doc = 0;
        // Documents are stored as gaps, the first counted from 0: 4 2 5 1 means document 4 with
        // count 2 and document 9 with count 1. A number past the document table ends the walk,
        // since callers look documents up by it.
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
        uchar head[headerSize];
        std::memcpy(head, data, headerSize);
        // The CRC was taken while its own field was still zero, so the same is restored in a copy;
        // the mapping is read-only.
        store<quint32>(head + headerCrcAt, 0);
        if (crc(0, head, headerSize) != load<quint32>(data + headerCrcAt))
            return false;
        const uchar* p = data + 16;
        for (quint64* f : h.fields()) {
            *f = load<quint64>(p);
            p += 8;
        }
        if (h.fileSize != size)
            return false;
        const auto fits = [&](quint64 at, quint64 count, quint64 each) {
            // Divides instead of multiplying: count * each could overflow and pass. `at` is tested
            // first so that the subtraction can't wrap.
            return at <= size && (each == 0 || count <= (size - at) / each);
        };
        // The block count is rounded up, so 257 tokens need (257 + 255) / 256 = 2 blocks.
        if (!fits(h.recordsAt, h.records, recordSize) || !fits(h.docsAt, h.docs, docSize)
            || !fits(h.linesAt, h.lines, lineSize) || !fits(h.stringsAt, h.stringsSize, 1)
            || !fits(h.postingsAt, h.postingsSize, 1) || !fits(h.tokensAt, h.tokens, tokenSize)
            || !fits(h.blocksAt, h.blocks, blockSize) || h.blocks != (h.tokens + blockTokens - 1) / blockTokens
            || h.heads > h.stringsSize)
            return false;
        // The tables every search reads, checked whole.
        quint32 sum = crc(0, data + h.recordsAt, h.records * recordSize);
        // The order of records, documents, blocks and heads must match the one in write(). Lines
        // and bodies are left to checkRecord(), tokens and postings to checkBlock(), so opening
        // doesn't read the whole file.
        sum = crc(sum, data + h.docsAt, h.docs * docSize);
        sum = crc(sum, data + h.blocksAt, h.blocks * blockSize);
        sum = crc(sum, data + h.stringsAt, h.heads);
        if (sum != load<quint32>(data + tablesCrcAt))
            return false;
        const auto inHeads = [&](quint64 offset, quint64 length) { return offset <= h.heads && length <= h.heads - offset; };
        quint64 nextDoc = 0;
        for (quint64 r = 0; r < h.records; ++r) {
            const uchar* e = record(size_t(r));
            if (!inHeads(load<quint64>(e), load<quint32>(e + 8)) || !inHeads(load<quint64>(e + 16), load<quint32>(e + 12))
                || !inHeads(load<quint64>(e + 24), load<quint32>(e + 32)))
                return false;
            const quint64 bodyAt = load<quint64>(e + 72);
            const quint64 bodySize = load<quint64>(e + 80);
            const quint64 dataAt = load<quint64>(e + 64);
            if (bodyAt < h.heads || !inStrings(bodyAt, bodySize))
                return false;
            const quint64 bodyEnd = bodyAt + bodySize;
            if (dataAt < bodyAt || dataAt > bodyEnd || load<quint32>(e + 36) > bodyEnd - dataAt)
                return false;
            // Records must share out the document table in order, without gaps or overlaps.
            // nextDoc therefore never passes h.docs, and the subtraction can't wrap.
            if (load<quint64>(e + 40) != nextDoc || load<quint64>(e + 48) > h.docs - nextDoc)
                return false;
            nextDoc += load<quint64>(e + 48);
        }
        if (nextDoc != h.docs)
            return false;
        quint64 nextLine = 0;
        for (quint64 i = 0; i < h.docs; ++i) {
            const uchar* e = doc(size_t(i));
            const quint64 first = load<quint32>(e + 24);
            if (load<quint32>(e) >= h.records || first != nextLine || load<quint32>(e + 28) > h.lines - first)
                return false;
            nextLine += load<quint32>(e + 28);
        }
        if (nextLine != h.lines)
            return false;
        // Allocated once the counts have been held against the file size, so a broken header can't
        // ask for huge arrays.
        recordChecks = std::make_unique<std::atomic<uchar>[]>(size_t(h.records));
        blockChecks = std::make_unique<std::atomic<uchar>[]>(size_t(h.blocks));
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
            // Impl owns the mapping by now, so dropping `out` also unmaps a refused file. The
            // mapping holds without the descriptor, which can be closed either way.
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
// Lies in the record's body, so unlike key, stamp and info it wasn't summed by open(); intact()
// tells whether the body still matches its CRC.
QByteArray SearchIndex::data(size_t r) const
{
    const uchar* e = d->record(r);
    return d->string(load<quint64>(e + 64), load<quint32>(e + 36));
}
size_t SearchIndex::firstDoc(size_t r) const { return size_t(load<quint64>(d->record(r) + 40)); }
size_t SearchIndex::docCount(size_t r) const { return size_t(load<quint64>(d->record(r) + 48)); }
qint64 SearchIndex::totalLength(size_t r) const { return qint64(load<quint64>(d->record(r) + 56)); }

size_t SearchIndex::docCount() const { return size_t(d->h.docs); }
size_t SearchIndex::recordOf(size_t doc) const { return load<quint32>(d->doc(doc)); }
int SearchIndex::length(size_t doc) const { return int(load<quint32>(d->doc(doc) + 4)); }

// Reads without checking the CRC; a caller that cares asks intact() for the record first. A text
// outside the strings comes back empty.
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

bool SearchIndex::intact(size_t record) const { return d->checkRecord(record, false); }

bool SearchIndex::damaged() const { return d->anyBad; }

bool SearchIndex::postings(quint64 token, const std::function<void(size_t, int)>& take) const
{
    // The last block whose first token is not after this one, then the token in it.
    size_t low = 0;
    size_t high = size_t(d->h.blocks);
    // Ends with `low` at the count of blocks whose first token is not above `token`: with first
    // tokens 10, 50 and 90, token 60 gives 2, so block 1 is searched.
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (load<quint64>(d->block(middle)) <= token)
            low = middle + 1;
        else
            high = middle;
    }
    // Smaller than the first token stored, or no tokens at all: absent, which isn't damage, hence
    // true.
    if (low == 0)
        return true;
    const size_t b = low - 1;
    if (!d->checkBlock(b))
        return false;
    const Impl::Block k = d->blockAt(b);
    low = k.first;
    high = k.end;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (load<quint64>(d->token(middle)) < token)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < k.end && load<quint64>(d->token(low)) == token)
        d->postingsOf(low, take);
    return true;
}

qint64 SearchIndex::fileSize() const { return qint64(d->size); }

namespace {

// One record of the new file, from an old file or handed in.
struct Source {
    // Exactly one of `base` and `added` is set; baseRecord and baseIndex count only with `base`.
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
    // Rounds inwards, as pages at the edges may hold bytes still needed: with pages of 4096, a
    // range of 5000 to 13000 releases 8192 to 12288.
    const quint64 start = (from + page - 1) / page * page;
    const quint64 end = std::min<quint64>(to, size) / page * page;
    // The mapping isn't written to, so a released page that is touched again is simply read from
    // the file once more: this costs time, not data.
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
        // Whatever isn't kept stays marked as dropped, and the merge skips its postings.
        renumbered[b].assign(base->docCount(), ~quint32(0));
        for (size_t r = 0; r < base->recordCount(); ++r) {
            // A damaged record is not copied: its owner finds it missing and makes it again.
            if ((bases[b].keep && !bases[b].keep(r)) || !base->d->checkRecord(r, true))
                continue;
            // New numbers follow on without gaps: of records with 3, 4 and 2 documents, dropping
            // the second turns documents 7 and 8 into 3 and 4. Numbers rise file by file and then
            // through `added`, which is what lets the merged postings be stored as gaps.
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
    // Document numbers take 32 bits and the highest value marks a dropped one. Refusing here
    // leaves nothing on disk to remove.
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

    // In the same directory, since rename() can't cross file systems; the UUID and O_EXCL keep two
    // writers from sharing a file.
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
        // A stream made by fdopen() owns the descriptor, so closing both would close it twice.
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
    // The strings and tokens are summed as they are written to their own files.
    const auto copy = [&](Sink& sink, std::FILE* from) {
        // The tail in the sink's buffer must reach the file before it is read from the start.
        // `from` is closed whatever happens, which deletes it as a tmpfile(), so the sink can't be
        // written to afterwards.
        bool good = sink.flush() && std::fseek(from, 0, SEEK_SET) == 0;
        std::vector<char> buffer(1 << 16);
        out.counting(false);
        while (good) {
            const size_t n = std::fread(buffer.data(), 1, buffer.size(), from);
            if (n == 0)
                break;
            out.bytes(buffer.data(), n);
        }
        out.counting(true);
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
    // These places follow from the counts; those of the postings, tokens and blocks are filled in
    // as writing gets there. The entry sizes are multiples of 8, so no padding is needed in
    // between.
    h.recordsAt = headerSize;
    h.docsAt = h.recordsAt + h.records * recordSize;
    h.linesAt = h.docsAt + h.docs * docSize;
    h.stringsAt = h.linesAt + h.lines * lineSize;

    // The record table is known whole only once every body is written: it is kept here
    // and put in its place at the end.
    std::vector<uchar> recordTable(size_t(h.records) * recordSize, 0);
    out.bytes(QByteArray(int(headerSize), '\0'));
    out.bytes(recordTable.data(), recordTable.size());
    // Heads get a pass of their own, so that they form one run at the start of the strings, where
    // h.heads can mark their end and one CRC covers them.
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        const QByteArray key = s.base ? s.base->key(s.baseRecord).toUtf8() : s.added->key.toUtf8();
        const QByteArray stamp = s.base ? s.base->stamp(s.baseRecord) : s.added->stamp;
        const QByteArray info = !s.base                       ? s.added->info
                                : bases[s.baseIndex].info ? bases[s.baseIndex].info(s.baseRecord)
                                                          : s.base->info(s.baseRecord);
        uchar* e = recordTable.data() + i * recordSize;
        store<quint64>(e, put(key.constData(), size_t(key.size())));
        store<quint32>(e + 8, quint32(key.size()));
        store<quint32>(e + 12, quint32(stamp.size()));
        store<quint64>(e + 16, put(stamp.constData(), size_t(stamp.size())));
        store<quint64>(e + 24, put(info.constData(), size_t(info.size())));
        store<quint32>(e + 32, quint32(info.size()));
        store<quint64>(e + 40, s.firstDoc);
        store<quint64>(e + 48, docsOf(s));
        store<quint64>(e + 56, quint64(s.base ? s.base->totalLength(s.baseRecord) : s.added->totalLength()));
    }
    h.heads = stringSink.at();
    const quint32 headsCrc = stringSink.takeCrc();
    // Throws away the sum of the zeros just written, so that docsCrc covers the document table
    // alone.
    out.takeCrc();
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
    const quint32 docsCrc = out.takeCrc();
    const auto line = [&](double start, const char* text, size_t n) {
        out.number<quint64>(doubleBits(start));
        out.number<quint64>(put(text, n));
        out.number<quint32>(quint32(n));
        out.number<quint32>(0);
    };
    std::vector<quint64> stringsDone;
    for (const Base& b : bases)
        stringsDone.push_back(b.index->d->h.stringsAt);
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        uchar* e = recordTable.data() + i * recordSize;
        store<quint64>(e + 72, stringSink.at());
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
                const uchar* entry = b.line(l);
                const quint64 offset = load<quint64>(entry + 8);
                const quint64 length = load<quint32>(entry + 16);
                // An entry that points outside the strings still yields a line, with no text:
                // leaving it out would upset the line numbers already written in the document
                // table.
                if (b.inStrings(offset, length))
                    line(loadDouble(entry), reinterpret_cast<const char*>(b.data + b.h.stringsAt + offset), size_t(length));
                else
                    line(loadDouble(entry), nullptr, 0);
                // The texts are read in the order they were written: pass them once.
                if (b.inStrings(offset, length) && b.h.stringsAt + offset > stringsDone[s.baseIndex] + (1 << 20)) {
                    b.release(stringsDone[s.baseIndex], b.h.stringsAt + offset);
                    stringsDone[s.baseIndex] = b.h.stringsAt + offset;
                }
            }
        }
        const QByteArray data = s.base ? s.base->data(s.baseRecord) : s.added->data;
        store<quint64>(e + 64, put(data.constData(), size_t(data.size())));
        store<quint32>(e + 36, quint32(data.size()));
        store<quint64>(e + 80, stringSink.at() - load<quint64>(e + 72));
        // Taking both sums once per record splits them at its borders; the lines went through
        // `out` and the body through stringSink. checkRecord() compares the same two.
        store<quint32>(e + 88, out.takeCrc());
        store<quint32>(e + 92, stringSink.takeCrc());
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
    // are merged through a small heap, one cursor per file. Each block of an old file is
    // checked as the merge comes to it; the new blocks' CRCs are taken as they are written.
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
        // The second key matters: add() below needs rising documents within a token.
        std::sort(fresh.begin(), fresh.end(),
                  [](const Posting& a, const Posting& b) { return a.key != b.key ? a.key < b.key : a.doc < b.doc; });
    }
    struct Cursor {
        size_t base;
        size_t token;
        quint64 key;
    };
    std::vector<Cursor> heap;
    // Standard heaps keep the greatest element in front, so the comparison is turned round to
    // bring up the smallest key. Equal keys come up in file order, which is also the order of the
    // new document numbers.
    const auto later = [](const Cursor& a, const Cursor& b) { return a.key != b.key ? a.key > b.key : a.base > b.base; };
    bool basesIntact = true;
    for (size_t b = 0; b < bases.size(); ++b)
        if (bases[b].index->d->h.tokens > 0) {
            // A damaged record is dropped alone, but a damaged block may hold postings of many
            // records, so it makes the whole write fail.
            basesIntact = basesIntact && bases[b].index->d->checkBlock(0);
            heap.push_back({b, 0, load<quint64>(bases[b].index->d->token(0))});
        }
    std::make_heap(heap.begin(), heap.end(), later);
    std::vector<quint64> releasedTo(bases.size());
    std::vector<quint64> tokensDone(bases.size());
    for (size_t b = 0; b < bases.size(); ++b) {
        releasedTo[b] = bases[b].index->d->h.postingsAt;
        tokensDone[b] = bases[b].index->d->h.tokensAt;
    }
    std::vector<uchar> blockTable;
    const auto closeBlock = [&] {
        // Completes the entry opened last, whose first token is already stored. It has to run
        // before the next block writes anything, because takeCrc() splits both streams at this
        // point.
        uchar* e = blockTable.data() + blockTable.size() - blockSize;
        store<quint64>(e + 8, out.at() - h.postingsAt);
        store<quint32>(e + 16, tokenSink.takeCrc());
        store<quint32>(e + 20, out.takeCrc());
    };
    // Drops what the padding left behind, so that the first block's sums begin with its own bytes.
    out.takeCrc();
    tokenSink.takeCrc();
    QByteArray list;
    size_t next = 0;  // in `fresh`
    while (basesIntact && (!heap.empty() || next < fresh.size())) {
        // An exhausted side stands at the greatest key, so the other wins. A real token of that
        // value still works, as the loops below test for the end themselves.
        const quint64 oldKey = heap.empty() ? ~quint64(0) : heap.front().key;
        const quint64 newKey = next < fresh.size() ? fresh[next].key : ~quint64(0);
        const quint64 key = std::min(oldKey, newKey);
        list.clear();
        quint64 last = 0;
        const auto add = [&](quint64 doc, quint64 count) {
            // Documents 4 and 9 with counts 2 and 1 become 4 2 5 1. `doc` must not be below
            // `last`, or the gap would wrap around.
            appendVarint(list, doc - last);
            appendVarint(list, count);
            last = doc;
        };
        while (!heap.empty() && heap.front().key == key) {
            // Moves the cursor to the back, where it can be advanced in place; it is then pushed
            // in again, or removed when its file has no more tokens.
            std::pop_heap(heap.begin(), heap.end(), later);
            Cursor& c = heap.back();
            const Impl& b = *bases[c.base].index->d;
            const std::vector<quint32>& to = renumbered[c.base];
            const auto [from, until] = b.postingsRange(c.token);
            if (from <= until && until <= b.h.postingsSize) {
                const uchar* p = b.data + b.h.postingsAt + from;
                const uchar* end = b.data + b.h.postingsAt + until;
                quint64 doc = 0;
                while (p < end) {
                    quint64 gap = 0, count = 0;
                    if (!varint(p, end, gap) || !varint(p, end, count))
                        break;
                    // The old gaps run through dropped documents too, so the sum goes on whether
                    // or not the document is copied.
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
                // A cursor passes into a new block at 256, 512 and so on; a failed check ends the
                // merge and with it the write.
                if (c.token % blockTokens == 0 && !b.checkBlock(c.token / blockTokens))
                    basesIntact = false;  // postings that cannot be trusted are not copied
                c.key = load<quint64>(b.token(c.token));
                std::push_heap(heap.begin(), heap.end(), later);
            } else {
                heap.pop_back();
            }
        }
        for (; next < fresh.size() && fresh[next].key == key; ++next)
            add(fresh[next].doc, fresh[next].count);
        // A token whose documents were all dropped leaves no entry.
        if (list.isEmpty())
            continue;
        // h.tokens still counts the tokens before this one, so blocks open at 0, 256, 512. The
        // previous one is closed first, while the streams hold nothing of the new token.
        if (h.tokens % blockTokens == 0) {
            if (h.tokens > 0)
                closeBlock();
            blockTable.resize(blockTable.size() + blockSize, 0);
            store<quint64>(blockTable.data() + blockTable.size() - blockSize, key);
        }
        tokenSink.number<quint64>(key);
        // The start of the list, so it has to be taken before the list is written.
        tokenSink.number<quint64>(out.at() - h.postingsAt);
        out.bytes(list);
        ++h.tokens;
    }
    if (h.tokens > 0)
        closeBlock();
    ok = ok && basesIntact;
    fresh = {};
    for (const Base& b : bases) {
        const Impl& i = *b.index->d;
        i.release(i.h.postingsAt, i.size);
    }
    // Measured before the padding, which isn't part of any list.
    h.postingsSize = out.at() - h.postingsAt;
    out.pad();
    h.tokensAt = out.at();
    const bool copiedTokens = copy(tokenSink, tokens);
    ok = ok && tokenSink.ok() && copiedTokens;
    out.pad();
    h.blocksAt = out.at();
    h.blocks = blockTable.size() / blockSize;
    out.bytes(blockTable.data(), blockTable.size());
    h.fileSize = out.at();

    // The record table and the header last, now that every place and CRC is known.
    quint32 tables = crc(0, recordTable.data(), recordTable.size());
    // validate() sums these four in one go. The document table and the heads are no longer in
    // memory, so their stored sums are joined on by length, in the same order.
    tables = crcThen(tables, docsCrc, h.docs * docSize);
    tables = crc(tables, blockTable.data(), blockTable.size());
    tables = crcThen(tables, headsCrc, h.heads);
    uchar head[headerSize] = {};
    std::memcpy(head, magic, 8);
    store<quint32>(head + 8, version);
    uchar* field = head + 16;
    for (quint64* f : h.fields()) {
        store<quint64>(field, *f);
        field += 8;
    }
    // Goes in before the header's own CRC, which covers it; that CRC's field is still zero at that
    // moment, as validate() expects.
    store<quint32>(head + tablesCrcAt, tables);
    store<quint32>(head + headerCrcAt, crc(0, head, headerSize));
    // The sink must be empty before the seeks below move the stream beneath it.
    ok = ok && out.flush() && out.ok();
    ok = ok && std::fseek(file, long(h.recordsAt), SEEK_SET) == 0
         && std::fwrite(recordTable.data(), 1, recordTable.size(), file) == recordTable.size();
    // No sync: a cache, and a file cut short by a crash does not open.
    ok = ok && std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(head, 1, headerSize, file) == headerSize
         && std::fflush(file) == 0;
    // fclose() comes first so that it runs even after a failure; it can also be the call that
    // reports one.
    ok = std::fclose(file) == 0 && ok;
    // rename() swaps the new file in at once. An index still open on the old one keeps reading its
    // mapping, so `bases` may include the file at `path`.
    if (ok)
        ok = ::rename(temporaryName.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        ::unlink(temporaryName.constData());
    return ok;
}
