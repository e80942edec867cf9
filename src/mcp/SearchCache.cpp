#include "mcp/SearchCache.h"

#include "mcp/Passages.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

qint64 bytesOf(const IndexRecord& r)
{
    qint64 total = 256;
    for (const TermCounts& c : r.counts)
        total += qint64(c.tokens.size()) * 12 + 64;
    for (const TextPassage& p : r.passages)
        for (const PassageLine& l : p.lines)
            total += l.text.size() * 2 + 48;
    return total;
}

}  // namespace

QByteArray SearchCache::Meta::encoded() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << quint8(1) << id << title << createdAt.isValid() << (createdAt.isValid() ? createdAt.toMSecsSinceEpoch() : 0)
      << hasNotes << refused;
    return out;
}

SearchCache::Meta SearchCache::Meta::decoded(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    Meta m;
    quint8 form = 0;
    bool valid = false;
    qint64 ms = 0;
    s >> form >> m.id >> m.title >> valid >> ms >> m.hasNotes >> m.refused;
    if (s.status() != QDataStream::Ok || form != 1) {
        m = Meta{};
        m.refused = true;  // unreadable: as good as absent
        return m;
    }
    if (valid)
        m.createdAt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return m;
}

QString SearchCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/orlatch-mcp"_s;
}

SearchCache::SearchCache(QString libraryRoot, QString folder)
{
    const QByteArray name = QCryptographicHash::hash(libraryRoot.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    folder_ = std::move(folder);
    path_ = folder_ + u'/' + QString::fromLatin1(name) + u".index"_s;
}

void SearchCache::open()
{
    opened_ = true;
    const QString& folder = folder_;
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // What a writer killed half-way left behind.
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList({u".*.part"_s, u".*.parts"_s}, QDir::Files | QDir::Hidden))
        if (f.lastModified().secsTo(QDateTime::currentDateTime()) > 3600)
            QFile::remove(f.filePath());
    std::shared_ptr<SearchIndex> index(SearchIndex::open(path_).release());
    if (index)
        add(std::move(index), true);
}

SearchCache::~SearchCache()
{
    if (writer_.joinable())
        writer_.join();
}

const SearchIndex* SearchCache::stored() const
{
    return !stored_.empty() && stored_.front().main ? stored_.front().index.get() : nullptr;
}

size_t SearchCache::partFiles() const
{
    return size_t(std::count_if(stored_.begin(), stored_.end(), [](const Stored& s) { return !s.main; }));
}

void SearchCache::add(std::shared_ptr<SearchIndex> index, bool main)
{
    Stored s;
    s.index = std::move(index);
    s.main = main;
    for (size_t r = 0; r < s.index->recordCount(); ++r) {
        s.meta.push_back(Meta::decoded(s.index->info(r)));
        s.stamps.push_back(Library::Stamp::fromBytes(s.index->stamp(r)));
    }
    if (main)
        stored_.insert(stored_.begin(), std::move(s));
    else
        stored_.push_back(std::move(s));
    reindex();
}

void SearchCache::reindex()
{
    storedByName_.clear();
    for (size_t i = 0; i < stored_.size(); ++i)
        for (size_t r = 0; r < stored_[i].index->recordCount(); ++r)
            storedByName_.insert(stored_[i].index->key(r), {int(i), r});
    resultValid_ = false;
}

IndexRecord SearchCache::documents(const AIReadFile& file, const QByteArray& stamp)
{
    IndexRecord r;
    r.stamp = stamp;
    for (TextPassage& p : Passages::cut(file)) {
        r.counts.push_back(TermCounts::of(file.title + u' ' + p.text()));
        r.passages.push_back(std::move(p));
    }
    if (file.notes && !file.notes->isEmpty()) {
        r.counts.push_back(TermCounts::of(file.title + u' ' + *file.notes));
        r.passages.push_back({-1, -1, {{-1, *file.notes}}});
    }
    return r;
}

std::optional<SearchCache::Source> SearchCache::current(const Library::Listed& entry) const
{
    if (const auto r = storedByName_.constFind(entry.name);
        r != storedByName_.cend() && stored_[size_t(r->first)].stamps[r->second] == entry.stamp)
        return Source{r->first, r->second, nullptr};
    if (const auto h = held_.constFind(entry.name); h != held_.cend() && (*h)->stamp == entry.stamp)
        return Source{-1, 0, *h};
    return std::nullopt;
}

const std::vector<SearchCache::Recording>& SearchCache::recordings(const std::vector<Library::Listed>& listing,
                                                                   quint64 listingNumber)
{
    if (!opened_)
        open();
    if (written_)
        finishWriting();
    const bool settled = held_.isEmpty() && (partFiles() == 0 || writer_.joinable());
    if (listingNumber != 0 && listingNumber == resultListing_ && resultValid_ && settled)
        return result_;
    ++calls_;
    // What is current already, stored or held; the rest is read.
    std::vector<std::vector<char>> keep;
    for (const Stored& s : stored_)
        keep.emplace_back(s.index->recordCount(), 0);
    std::vector<const Library::Listed*> changed;
    for (const Library::Listed& entry : listing) {
        if (const std::optional<Source> s = current(entry)) {
            if (s->held)
                s->held->seen = calls_;
            else
                keep[size_t(s->stored)][s->record] = 1;
        } else {
            changed.push_back(&entry);
        }
    }
    const auto dropUnseen = [&] {
        for (auto it = held_.begin(); it != held_.end();) {
            if ((*it)->seen == calls_) {
                ++it;
            } else {
                heldBytes_ -= bytesOf(*(*it)->record);
                it = held_.erase(it);
            }
        }
    };
    // Something left or changed, or files of parts to fold into the index file.
    bool write = partFiles() > 0;
    for (const std::vector<char>& k : keep)
        write = write || std::find(k.begin(), k.end(), 0) != k.end();
    bool partsWork = true;
    for (const Library::Listed* entry : changed) {
        bool opened = false;
        const std::optional<AIReadFile> file = Library::read(entry->path, &opened);
        ++filesRead_;
        if (!file && !opened)
            continue;  // tried again next time
        auto held = std::make_shared<Held>();
        held->stamp = entry->stamp;
        held->seen = calls_;
        IndexRecord record;
        if (file) {
            held->meta = {file->id, file->title, file->createdAt, file->notes && !file->notes->isEmpty(), false};
            record = documents(*file, entry->stamp.bytes());
        } else {
            held->meta.refused = true;
            record.stamp = entry->stamp.bytes();
        }
        record.key = entry->name;
        record.info = held->meta.encoded();
        if (const auto old = held_.constFind(entry->name); old != held_.cend())
            heldBytes_ -= bytesOf(*(*old)->record);
        heldBytes_ += bytesOf(record);
        held->record = std::make_shared<const IndexRecord>(std::move(record));
        held_.insert(entry->name, std::move(held));
        write = true;
        // A library read for the first time goes to files of parts, not all into memory.
        if (heldBytes_ > heldBudget_ && partsWork) {
            dropUnseen();
            partsWork = writePart();
            if (partsWork)
                keep.emplace_back(stored_.back().index->recordCount(), 1);
        }
    }
    dropUnseen();
    if (write || !held_.isEmpty())
        startWriting(keep);

    std::vector<Source> from;
    from.reserve(listing.size());
    for (const Library::Listed& entry : listing)
        if (const std::optional<Source> s = current(entry))
            from.push_back(*s);
    if (!resultValid_ || from != resultFrom_) {
        result_.clear();
        result_.reserve(from.size());
        for (const Source& s : from) {
            if (s.stored >= 0) {
                const Stored& in = stored_[size_t(s.stored)];
                const Meta& m = in.meta[s.record];
                if (!m.refused)
                    result_.push_back({m.id, m.title, m.createdAt, m.hasNotes, in.index.get(), s.record, nullptr});
            } else if (!s.held->meta.refused) {
                const Meta& m = s.held->meta;
                result_.push_back({m.id, m.title, m.createdAt, m.hasNotes, nullptr, 0, s.held->record});
            }
        }
        Library::sortNewestFirst(result_, [](const Recording& r) { return r.createdAt; });
        resultFrom_ = std::move(from);
        resultValid_ = true;
    }
    resultListing_ = listingNumber;
    return result_;
}

bool SearchCache::writePart()
{
    std::vector<const IndexRecord*> added;
    for (const auto& h : std::as_const(held_))
        added.push_back(h->record.get());
    const QString path = folder_ + u"/."_s + QFileInfo(path_).fileName() + u'.'
                         + QUuid::createUuid().toString(QUuid::Id128) + u".parts"_s;
    if (!SearchIndex::write(path, {}, added))
        return false;
    std::shared_ptr<SearchIndex> index(SearchIndex::open(path).release());
    QFile::remove(path);  // mapped, it stays while in use
    if (!index)
        return false;
    add(std::move(index), false);
    held_.clear();
    heldBytes_ = 0;
    return true;
}

void SearchCache::startWriting(const std::vector<std::vector<char>>& keep)
{
    if (writer_.joinable())
        return;  // the next call writes what this one adds
    std::vector<std::shared_ptr<const IndexRecord>> added;
    writingHeld_.clear();
    for (auto it = held_.cbegin(); it != held_.cend(); ++it) {
        added.push_back((*it)->record);
        writingHeld_.emplace_back(it.key(), *it);
    }
    writingFrom_.clear();
    for (const Stored& s : stored_)
        writingFrom_.push_back(s.index);
    written_ = false;
    writer_ = std::thread([this, from = writingFrom_, keep, added = std::move(added), path = path_] {
        std::vector<SearchIndex::Base> bases;
        for (size_t i = 0; i < from.size(); ++i)
            bases.push_back({from[i].get(), [&keep, i](size_t r) { return i < keep.size() && r < keep[i].size() && keep[i][r]; }, {}});
        std::vector<const IndexRecord*> records;
        for (const auto& r : added)
            records.push_back(r.get());
        writeOk_ = SearchIndex::write(path, bases, records);
        written_ = true;
    });
}

void SearchCache::finishWriting()
{
    if (!writer_.joinable())
        return;
    writer_.join();
    written_ = false;
    std::shared_ptr<SearchIndex> index(writeOk_ ? SearchIndex::open(path_).release() : nullptr);
    if (index) {
        // The new file replaces every file it was written from, and what it took from memory.
        std::erase_if(stored_, [&](const Stored& s) {
            return std::find(writingFrom_.begin(), writingFrom_.end(), s.index) != writingFrom_.end();
        });
        add(std::move(index), true);
        for (const auto& [name, written] : writingHeld_)
            if (const auto h = held_.find(name); h != held_.end() && *h == written) {
                heldBytes_ -= bytesOf(*written->record);
                held_.erase(h);
            }
    }
    writingFrom_.clear();
    writingHeld_.clear();
}

void SearchCache::settle() { finishWriting(); }

void SearchCache::setHeldBudget(qint64 bytes) { heldBudget_ = bytes; }
