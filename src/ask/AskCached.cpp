/*
 * Gives one recording's passages and their vectors a single face, whether they sit in memory or in
 * a mapped file. AskPassages holds either a shared list or an index with a record number, and
 * size, element access and comparison all go through that choice. AskVectors shares one block of
 * packed rows, owned or mapped, with each row's sum of squares worked out while the object is
 * built. cosines then needs only the dot products.
 */
#include "ask/AskCached.h"

#include "search/SearchIndex.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// --- Passages -----------------------------------------------------------------------------

AskPassages::AskPassages(std::vector<AskPassage> passages)
    : held_(passages.empty() ? nullptr : std::make_shared<const std::vector<AskPassage>>(std::move(passages)))
{
}

AskPassages::AskPassages(std::shared_ptr<const SearchIndex> index, size_t record)
    : index_(std::move(index)), record_(record)
{
    // A record beyond the index drops the index, which leaves an empty list, so the other methods
    // need no range check of their own.
    if (index_ && record_ >= index_->recordCount())
        index_.reset();
}

size_t AskPassages::size() const
{
    if (index_)
        return index_->docCount(record_);
    return held_ ? held_->size() : 0;
}

AskPassage AskPassages::operator[](size_t i) const
{
    if (index_)
        return index_->passage(index_->firstDoc(record_) + i);
    // i must be below size(): held_ is null for an empty list.
    return (*held_)[i];
}

QString AskPassages::text(size_t i) const { return (*this)[i].text(); }

std::vector<AskPassage> AskPassages::toVector() const
{
    if (!index_)
        return held_ ? *held_ : std::vector<AskPassage>{};
    std::vector<AskPassage> out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        out.push_back((*this)[i]);
    return out;
}

void AskPassages::push_back(AskPassage passage)
{
    // The shared list is const, so appending builds a new one. Earlier copies keep their old
    // passages, and each call costs a copy of the whole list.
    std::vector<AskPassage> list = toVector();
    list.push_back(std::move(passage));
    *this = AskPassages(std::move(list));
}

bool AskPassages::operator==(const AskPassages& o) const
{
    // The same storage is equal without reading a passage; otherwise passages are compared by
    // value, so a stored list can equal a held one.
    if (index_ == o.index_ && record_ == o.record_ && held_ == o.held_)
        return true;
    if (size() != o.size())
        return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != o[i])
            return false;
    return true;
}

// --- Vectors ------------------------------------------------------------------------------

namespace {

// The sums of squares of rows, each summed in order, eight rows side by side.
std::vector<float> squares(const float* data, size_t rows, size_t dim)
{
    std::vector<float> out(rows, 0.0f);
    size_t r = 0;
    // Each s[k] adds its own row's terms in index order, so it rounds like the one-row loop below.
    // With 19 rows, this loop takes 0 to 15 and the other 16 to 18.
    for (; r + 8 <= rows; r += 8) {
        float s[8] = {};
        const float* p[8];
        for (int k = 0; k < 8; ++k)
            p[k] = data + (r + size_t(k)) * dim;
        for (size_t i = 0; i < dim; ++i)
            for (int k = 0; k < 8; ++k)
                s[k] += p[k][i] * p[k][i];
        std::copy(s, s + 8, out.begin() + qsizetype(r));
    }
    for (; r < rows; ++r) {
        float s = 0;
        const float* p = data + r * dim;
        for (size_t i = 0; i < dim; ++i)
            s += p[i] * p[i];
        out[r] = s;
    }
    return out;
}

}  // namespace

// rows points into owned or into the mapping, so a row pointer is good only while this block
// lives. The last AskVectors sharing it frees both.
struct AskVectors::Data {
    std::vector<float> owned;
    const float* rows = nullptr;
    size_t count = 0;
    size_t dim = 0;
    void* mapping = nullptr;
    size_t mappedSize = 0;
    std::vector<float> squares;

    ~Data()
    {
        if (mapping)
            ::munmap(mapping, mappedSize);
    }
};

AskVectors::AskVectors(const std::vector<std::vector<float>>& rows)
{
    auto d = std::make_shared<Data>();
    d->count = rows.size();
    // The first row sets the length, and a longer row is cut to it: {1,2,3} and {4} are packed as
    // 1 2 3 4 0 0.
    d->dim = rows.empty() ? 0 : rows.front().size();
    d->owned.assign(d->count * d->dim, 0.0f);
    for (size_t r = 0; r < rows.size(); ++r)
        std::copy_n(rows[r].begin(), std::min(rows[r].size(), d->dim), d->owned.begin() + qsizetype(r * d->dim));
    d->rows = d->owned.data();
    d->squares = squares(d->rows, d->count, d->dim);
    d_ = std::move(d);
}

std::optional<AskVectors> AskVectors::map(const QString& path, int count, int dim)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the file's floats are read in place");
    if (count < 1 || dim < 1)
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    // Widened before multiplying, since 1,000,000 rows of 768 floats take 3,072,000,000 bytes,
    // more than an int holds.
    const qint64 expected = qint64(count) * dim * 4;
    void* mapped = MAP_FAILED;
    // The size is checked before mapping because touching a page beyond the file's end raises
    // SIGBUS. The mapping outlives the descriptor, which can be closed either way.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == expected)
        mapped = ::mmap(nullptr, size_t(expected), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return std::nullopt;
    auto d = std::make_shared<Data>();
    d->mapping = mapped;
    d->mappedSize = size_t(expected);
    d->rows = static_cast<const float*>(mapped);
    d->count = size_t(count);
    d->dim = size_t(dim);
    d->squares = squares(d->rows, d->count, d->dim);
    return AskVectors(std::move(d));
}

size_t AskVectors::size() const { return d_->count; }
int AskVectors::dim() const { return int(d_->dim); }
const float* AskVectors::row(size_t i) const { return d_->rows + i * d_->dim; }
bool AskVectors::mapped() const { return d_->mapping != nullptr; }

std::vector<std::vector<float>> AskVectors::rows() const
{
    std::vector<std::vector<float>> out;
    for (size_t r = 0; r < d_->count; ++r)
        out.emplace_back(row(r), row(r) + d_->dim);
    return out;
}

bool AskVectors::operator==(const AskVectors& o) const
{
    return d_ == o.d_
           || (d_->count == o.d_->count && d_->dim == o.d_->dim
               && std::equal(d_->rows, d_->rows + d_->count * d_->dim, o.d_->rows));
}

// out must already hold first + size() elements; they are written by index and the vector is never
// grown.
void AskVectors::cosines(const std::vector<float>& query, std::vector<double>& out, size_t first) const
{
    const size_t dim = d_->dim;
    if (query.empty() || query.size() != dim) {
        for (size_t r = 0; r < d_->count; ++r)
            out[first + r] = 0;
        return;
    }
    float na = 0;
    for (const float v : query)
        na += v * v;
    const float* q = query.data();
    const auto finish = [&](size_t r, float dot) {
        const float nb = d_->squares[r];
        // The negated tests also catch a NaN norm, which gives 0. For query (3,4) and row (4,3),
        // the dot is 24 and both sums are 25, so the cosine is 24 / (5 × 5) = 0.96.
        out[first + r] = !(na > 0) || !(nb > 0) ? 0.0f : dot / (std::sqrt(na) * std::sqrt(nb));
    };
    // Each dot product summed in order, as the plain cosine sums it; eight rows side by side.
    size_t r = 0;
    for (; r + 8 <= d_->count; r += 8) {
        float s[8] = {};
        const float* p[8];
        for (int k = 0; k < 8; ++k)
            p[k] = row(r + size_t(k));
        for (size_t i = 0; i < dim; ++i)
            for (int k = 0; k < 8; ++k)
                s[k] += q[i] * p[k][i];
        for (int k = 0; k < 8; ++k)
            finish(r + size_t(k), s[k]);
    }
    for (; r < d_->count; ++r) {
        float dot = 0;
        const float* p = row(r);
        for (size_t i = 0; i < dim; ++i)
            dot += q[i] * p[i];
        finish(r, dot);
    }
}
