/*
 * Keeps a searchable copy of the library in step with its listing and makes recordings' files
 * again from it. recordings() matches each listed stamp against the mapped index files (stored_)
 * and the records in memory (held_), reads what matches neither, and builds the sorted answer. New
 * records start in held_, may move to a file of parts, and are merged into the main index file by
 * a background thread whose result a later call takes over. stored_ positions are used as
 * references, so reindex() must follow each change to that list. Pointers in the answer hold until
 * the next recordings() call.
 */
#include "mcp/LibraryIndex.h"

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

// An estimate, not an exact size: 1000 bytes of data, one count table of 100 tokens and one line
// of 50 characters give 256 + 1000 + 1264 + 148 = 2668. heldBytes_ adds and subtracts this same
// figure, so a record must not change while it is held.
qint64 bytesOf(const IndexRecord& r)
{
    qint64 total = 256 + r.data.size();
    for (const TermCounts& c : r.counts)
        total += qint64(c.tokens.size()) * 12 + 64;
    for (const TextPassage& p : r.passages)
        for (const PassageLine& l : p.lines)
            total += l.text.size() * 2 + 48;
    return total;
}

}  // namespace

// The facts every listing and search reads, kept in each record's info.
QByteArray LibraryIndex::Meta::encoded() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    // The leading 2 is the form number that decoded() insists on. Fields are read back in this
    // order, so a change of order or type needs a new number, or old files would be misread.
    s << quint8(2) << id << title << createdAt.isValid() << (createdAt.isValid() ? createdAt.toMSecsSinceEpoch() : 0)
      << hasNotes << refused << kind << duration << series.has_value() << series.value_or(QString()) << speakers
      << notesPresent;
    return out;
}

LibraryIndex::Meta LibraryIndex::Meta::decoded(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    Meta m;
    quint8 form = 0;
    bool valid = false;
    qint64 ms = 0;
    bool hasSeries = false;
    QString series;
    s >> form >> m.id >> m.title >> valid >> ms >> m.hasNotes >> m.refused >> m.kind >> m.duration >> hasSeries >> series
        >> m.speakers >> m.notesPresent;
    if (s.status() != QDataStream::Ok || form != 2) {
        m = Meta{};
        m.refused = true;  // unreadable: as good as absent
        return m;
    }
    if (valid)
        m.createdAt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // A series that is absent and one that is an empty string stay distinct through the separate
    // flag.
    if (hasSeries)
        m.series = series;
    return m;
}

LibraryIndex::Meta LibraryIndex::Meta::of(const AIReadFile& file)
{
    // Filled by position, so the order must follow the fields of Meta. Empty notes set
    // notesPresent but not hasNotes.
    return {file.id,       file.title,         file.kind, file.createdAt, file.duration, file.series, file.speakers,
            bool(file.notes), file.notes && !file.notes->isEmpty(), false};
}

LibraryIndex::Recording LibraryIndex::Meta::recording() const
{
    // The last three values say where the documents are; recordings() fills in either the index
    // and record number or the held record.
    return {id, title, kind, createdAt, duration, series, speakers, notesPresent, hasNotes, nullptr, 0, nullptr};
}

namespace {

// What a recording's transcript and notes need beyond its passages, kept in its record's
// data: each paragraph's times and speaker, and whether its text is its passage line as
// it stands, after the speaker's name, or a text of its own (a blank or untrimmed one);
// then the marks and the slides. The notes are the text of the notes document.
enum : quint8 { lineText = 1, afterSpeaker = 2, ownText = 4 };

// Walks the paragraphs and the passage lines side by side, counting on one line for each paragraph
// that is not blank, in the same order. For speaker "Ana" and text "Hi" the line "Ana: Hi" has 7
// characters against 2, so the flags are 1 + 2 = 3 and no text is stored. With " Hi " the text
// differs from its trimmed form, so the flags become 7 and the text is stored as well.
QByteArray readingData(const AIReadFile& file, const std::vector<TextPassage>& passages)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    QStringList speakers;
    for (const AIReadParagraph& p : file.paragraphs)
        if (p.speaker && !speakers.contains(*p.speaker))
            speakers.append(*p.speaker);
    s << quint8(1) << speakers << quint32(file.paragraphs.size());
    size_t passage = 0, line = 0;
    for (const AIReadParagraph& p : file.paragraphs) {
        const QString trimmed = p.text.trimmed();  // as the passages trim it
        quint8 flags = 0;
        if (!trimmed.isEmpty()) {
            // Steps over used-up and empty passages, so that `line` is a valid position in the
            // current one.
            while (passage < passages.size() && line >= passages[passage].lines.size()) {
                ++passage;
                line = 0;
            }
            flags |= lineText;
            if (passage < passages.size() && passages[passage].lines[line++].text.size() != trimmed.size())
                flags |= afterSpeaker;
        }
        if (trimmed != p.text)
            flags |= ownText;
        // Speakers are stored as positions in the list written above, with -1 for a paragraph that
        // has none.
        s << p.start << p.end << qint32(p.speaker ? speakers.indexOf(*p.speaker) : -1) << flags;
        if (flags & ownText)
            s << p.text;
    }
    const auto moments = [&](const std::vector<AIReadMoment>& list) {
        s << quint32(list.size());
        for (const AIReadMoment& m : list)
            s << m.time << m.text;
    };
    moments(file.marks);
    moments(file.slides);
    return out;
}

// The file again from a record's facts, transcript passages, notes and data; nothing
// when they do not fit together.
std::optional<AIReadFile> fileFrom(AIReadFile file, const std::vector<TextPassage>& passages, const QByteArray& data)
{
    QDataStream s(data);
    s.setVersion(QDataStream::Qt_6_4);
    quint8 form = 0;
    QStringList speakers;
    quint32 count = 0;
    s >> form >> speakers >> count;
    if (s.status() != QDataStream::Ok || form != 1)
        return std::nullopt;
    size_t passage = 0, line = 0;
    // The count comes from the file and may be wrong. A paragraph takes more than one byte, so the
    // data's size bounds what is reserved.
    file.paragraphs.reserve(std::min<quint32>(count, quint32(data.size())));
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        AIReadParagraph p;
        qint32 speaker = -1;
        quint8 flags = 0;
        s >> p.start >> p.end >> speaker >> flags;
        if (speaker >= 0) {
            if (speaker >= speakers.size())
                return std::nullopt;
            p.speaker = speakers[speaker];
        }
        if (flags & lineText) {
            // The same walk as in readingData(); the two must move on in the same cases, or texts
            // would land on the wrong paragraphs.
            while (passage < passages.size() && line >= passages[passage].lines.size()) {
                ++passage;
                line = 0;
            }
            if (passage >= passages.size())
                return std::nullopt;
            p.text = passages[passage].lines[line++].text;
            if (flags & afterSpeaker) {
                // The line must begin with this paragraph's speaker, or the passages and the data
                // don't belong together. For "Ana: Hi" the text starts after 3 + 2 characters.
                if (!p.speaker || !p.text.startsWith(*p.speaker + u": "_s))
                    return std::nullopt;
                p.text = p.text.mid(p.speaker->size() + 2);
            }
        }
        // A stored text replaces the one taken from the line, but the line was still used up
        // above, which keeps the walk in step.
        if (flags & ownText)
            s >> p.text;
        file.paragraphs.push_back(std::move(p));
    }
    const auto moments = [&](std::vector<AIReadMoment>& list) {
        quint32 n = 0;
        s >> n;
        // The stream's status ends the loop as soon as the data runs out, however large the count
        // claims to be.
        for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            AIReadMoment m;
            s >> m.time >> m.text;
            list.push_back(std::move(m));
        }
    };
    moments(file.marks);
    moments(file.slides);
    // Bytes left over mean the data was not read the way it was written, so the result is refused
    // even though no read failed.
    if (s.status() != QDataStream::Ok || !s.atEnd())
        return std::nullopt;
    return file;
}

}  // namespace

QString LibraryIndex::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/orlatch-mcp"_s;
}

LibraryIndex::LibraryIndex(QString libraryRoot, QString folder)
{
    // The first 24 hex digits of the path's hash give each library its own file name within one
    // shared folder. The name depends on the path's text, so the same folder reached by another
    // path gets another index.
    const QByteArray name = QCryptographicHash::hash(libraryRoot.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    folder_ = std::move(folder);
    path_ = folder_ + u'/' + QString::fromLatin1(name) + u".index"_s;
}

void LibraryIndex::open()
{
    opened_ = true;
    const QString& folder = folder_;
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // What a writer killed half-way left behind.
    const QDir dir(folder);
    // Names with a leading dot are listed only with the Hidden filter. The hour's grace spares a
    // file that another running process may still be writing.
    for (const QFileInfo& f : dir.entryInfoList({u".*.part"_s, u".*.parts"_s}, QDir::Files | QDir::Hidden))
        if (f.lastModified().secsTo(QDateTime::currentDateTime()) > 3600)
            QFile::remove(f.filePath());
    std::shared_ptr<SearchIndex> index(SearchIndex::open(path_).release());
    // Without a usable index file stored_ stays empty, and recordings() then reads the library
    // afresh.
    if (index)
        add(std::move(index), true);
}

LibraryIndex::~LibraryIndex()
{
    // The writer uses this object's members, and destroying a std::thread that is still joinable
    // would end the process.
    if (writer_.joinable())
        writer_.join();
}

const SearchIndex* LibraryIndex::stored() const
{
    return !stored_.empty() && stored_.front().main ? stored_.front().index.get() : nullptr;
}

size_t LibraryIndex::partFiles() const
{
    return size_t(std::count_if(stored_.begin(), stored_.end(), [](const Stored& s) { return !s.main; }));
}

// Builds the per-record lists, which share the record number as their position. The main file goes
// to the front, where stored() looks for it, and parts go to the back, newest last.
void LibraryIndex::add(std::shared_ptr<SearchIndex> index, bool main)
{
    Stored s;
    s.index = std::move(index);
    s.main = main;
    for (size_t r = 0; r < s.index->recordCount(); ++r) {
        s.meta.push_back(Meta::decoded(s.index->info(r)));
        s.stamps.push_back(Library::Stamp::fromBytes(s.index->stamp(r)));
    }
    s.damaged.assign(s.index->recordCount(), 0);
    if (main)
        stored_.insert(stored_.begin(), std::move(s));
    else
        stored_.push_back(std::move(s));
    reindex();
}

void LibraryIndex::reindex()
{
    storedByName_.clear();
    // A later insert replaces an earlier one for the same name, so a file of parts wins over the
    // main file and a newer one over an older.
    for (size_t i = 0; i < stored_.size(); ++i)
        for (size_t r = 0; r < stored_[i].index->recordCount(); ++r)
            storedByName_.insert(stored_[i].index->key(r), {int(i), r});
    // The last answer may point into files or positions that have just changed, so it has to be
    // built again.
    resultValid_ = false;
}

// Counts and passages are added in pairs, so one position names the same document in both. The key
// is left for the caller to set.
IndexRecord LibraryIndex::documents(const AIReadFile& file, const QByteArray& stamp)
{
    IndexRecord r;
    r.stamp = stamp;
    r.info = Meta::of(file).encoded();
    for (TextPassage& p : Passages::cut(file)) {
        r.counts.push_back(TermCounts::of(file.title + u' ' + p.text()));
        r.passages.push_back(std::move(p));
    }
    // Must come before the notes are added: readingData() matches paragraphs to transcript lines,
    // and the notes' line is not one.
    r.data = readingData(file, r.passages);
    if (file.notes && !file.notes->isEmpty()) {
        r.counts.push_back(TermCounts::of(file.title + u' ' + *file.notes));
        r.passages.push_back({-1, -1, {{-1, *file.notes}}});
    }
    return r;
}

// Looks in the stored files first, then in memory. When a file has changed, its stored stamp no
// longer matches and the newer held record is found instead. A stored stamp that could not be
// decoded equals nothing, so it never counts as current.
std::optional<LibraryIndex::Source> LibraryIndex::current(const Library::Listed& entry) const
{
    if (const auto r = storedByName_.constFind(entry.name); r != storedByName_.cend()) {
        const Stored& in = stored_[size_t(r->first)];
        if (in.stamps[r->second] == entry.stamp && !in.damaged[r->second])
            return Source{r->first, r->second, nullptr};
    }
    if (const auto h = held_.constFind(entry.name); h != held_.cend() && (*h)->stamp == entry.stamp)
        return Source{-1, 0, *h};
    return std::nullopt;
}

const std::vector<LibraryIndex::Recording>& LibraryIndex::recordings(const std::vector<Library::Listed>& listing,
                                                                   quint64 listingNumber)
{
    if (!opened_)
        open();
    // The last answer ends with this call, so indexes kept alive for it by drop() can go now.
    dropped_.clear();
    // Taken only once the writer has said it is done, so the join inside has next to nothing to
    // wait for.
    if (written_)
        finishWriting();
    // Held records or waiting parts with no writer running mean there is work left to start, so
    // the shortcut below is not taken then, even for an unchanged listing.
    const bool settled = held_.isEmpty() && (partFiles() == 0 || writer_.joinable());
    if (listingNumber != 0 && listingNumber == resultListing_ && resultValid_ && settled)
        return result_;
    ++calls_;
    // What is current already, stored or held; the rest is read.
    std::vector<std::vector<char>> keep;
    // One flag per stored record, in step with stored_. A record left at 0 is gone from the
    // listing, changed or damaged, and is not copied into the next index file.
    for (const Stored& s : stored_)
        keep.emplace_back(s.index->recordCount(), 0);
    std::vector<const Library::Listed*> changed;
    const auto tooLarge = [](const Library::Listed& entry) { return entry.stamp.size > Library::largestFile; };
    for (const Library::Listed& entry : listing) {
        if (tooLarge(entry))
            continue;
        if (const std::optional<Source> s = current(entry)) {
            if (s->held)
                s->held->seen = calls_;
            else
                keep[size_t(s->stored)][s->record] = 1;
        } else {
            changed.push_back(&entry);
        }
    }
    // Forgets held records that this call has not marked, such as those of deleted recordings or
    // older versions of changed ones.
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
            held->meta = Meta::of(*file);
            record = documents(*file, entry->stamp.bytes());
        } else {
            // An opened file that gave no usable content is remembered by its stamp, so it is not
            // read again at every call until it changes.
            held->meta.refused = true;
            record.stamp = entry->stamp.bytes();
            record.info = held->meta.encoded();
        }
        record.key = entry->name;
        // The insert below replaces an older record of this name, so its share leaves the total
        // first.
        if (const auto old = held_.constFind(entry->name); old != held_.cend())
            heldBytes_ -= bytesOf(*(*old)->record);
        heldBytes_ += bytesOf(record);
        held->record = std::make_shared<const IndexRecord>(std::move(record));
        held_.insert(entry->name, std::move(held));
        write = true;
        // A library read for the first time goes to files of parts, not all into memory.
        if (heldBytes_ > heldBudget_ && partsWork) {
            // writePart() writes everything held, so outdated records have to go first. What
            // remains belongs to this listing, which is why the new row of `keep` is all ones. If
            // writing fails, partsWork stops further tries in this call and the records stay in
            // memory.
            dropUnseen();
            partsWork = writePart();
            if (partsWork)
                keep.emplace_back(stored_.back().index->recordCount(), 1);
        }
    }
    dropUnseen();
    // Held records alone are reason enough to write: they may have arrived while an earlier writer
    // was busy and could not take them.
    if (write || !held_.isEmpty())
        startWriting(keep);

    // Looked up a second time because the reading above may have moved records from memory into
    // parts. A file that could not be opened has no source here and is missing from the answer.
    std::vector<Source> from;
    from.reserve(listing.size());
    for (const Library::Listed& entry : listing)
        if (const std::optional<Source> s = tooLarge(entry) ? std::nullopt : current(entry))
            from.push_back(*s);
    // When each recording is still found in the same place, the last answer and its order stand
    // and nothing is sorted.
    if (!resultValid_ || from != resultFrom_) {
        result_.clear();
        result_.reserve(from.size());
        for (const Source& s : from) {
            if (s.stored >= 0) {
                const Stored& in = stored_[size_t(s.stored)];
                const Meta& m = in.meta[s.record];
                if (m.refused)
                    continue;
                result_.push_back(m.recording());
                result_.back().index = in.index.get();
                result_.back().record = s.record;
            } else if (!s.held->meta.refused) {
                result_.push_back(s.held->meta.recording());
                result_.back().held = s.held->record;
            }
        }
        Library::sortNewestFirst(result_, [](const Recording& r) { return r.createdAt; });
        resultFrom_ = std::move(from);
        resultValid_ = true;
    }
    resultListing_ = listingNumber;
    return result_;
}

LibraryIndex::Stored* LibraryIndex::storedOf(const SearchIndex* index)
{
    const auto it = std::find_if(stored_.begin(), stored_.end(), [&](const Stored& s) { return s.index.get() == index; });
    return it == stored_.end() ? nullptr : &*it;
}

bool LibraryIndex::intact(const Recording& recording)
{
    // A held record has no index and needs no check. A failed check sets the damaged flag, so
    // current() passes the record over and its file is read again.
    if (!recording.index || recording.index->intact(recording.record))
        return true;
    if (Stored* s = storedOf(recording.index))
        s->damaged[recording.record] = 1;
    resultValid_ = false;
    return false;
}

void LibraryIndex::drop(const SearchIndex* index)
{
    // Kept until the next listing: the caller's recordings still point into it.
    for (const Stored& s : stored_)
        if (s.index.get() == index)
            dropped_.push_back(s.index);
    std::erase_if(stored_, [&](const Stored& s) { return s.index.get() == index; });
    // Removing an entry shifts the positions of those after it, and storedByName_ still holds the
    // old ones.
    reindex();
}

std::optional<AIReadFile> LibraryIndex::file(const Recording& recording)
{
    if (!intact(recording))
        return std::nullopt;
    AIReadFile file;
    file.id = recording.id;
    file.title = recording.title;
    file.kind = recording.kind;
    file.createdAt = recording.createdAt;
    file.duration = recording.duration;
    file.series = recording.series;
    file.speakers = recording.speakers;
    std::vector<TextPassage> passages;
    QByteArray data;
    if (recording.index) {
        // A record's documents lie one after another from firstDoc(): with first 10 and a count of
        // 3 they are 10, 11 and 12.
        const size_t first = recording.index->firstDoc(recording.record);
        for (size_t d = 0; d < recording.index->docCount(recording.record); ++d)
            passages.push_back(recording.index->passage(first + d));
        data = recording.index->data(recording.record);
    } else {
        passages = recording.held->passages;
        data = recording.held->data;
    }
    // documents() puts the notes last. They are taken off again because fileFrom() expects
    // transcript passages only.
    if (recording.hasNotes && !passages.empty()) {
        file.notes = passages.back().lines.empty() ? QString() : passages.back().lines.front().text;
        passages.pop_back();
    } else if (recording.notesPresent) {
        // Notes that were there but empty have no document; an empty string keeps them distinct
        // from no notes at all.
        file.notes = QString();
    }
    std::optional<AIReadFile> made = fileFrom(std::move(file), passages, data);
    if (!made && recording.index) {
        // Checked and still not whole: made again from the library all the same.
        if (Stored* s = storedOf(recording.index))
            s->damaged[recording.record] = 1;
        resultValid_ = false;
    }
    return made;
}

bool LibraryIndex::writePart()
{
    // Plain pointers into held_, valid because held_ is cleared only after the write is done.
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
    // Memory is let go only after the new file has been opened and added, so a failure at an
    // earlier step loses no record.
    add(std::move(index), false);
    held_.clear();
    heldBytes_ = 0;
    return true;
}

void LibraryIndex::startWriting(const std::vector<std::vector<char>>& keep)
{
    if (writer_.joinable())
        return;  // the next call writes what this one adds
    std::vector<std::shared_ptr<const IndexRecord>> added;
    // Remembers which held objects were handed over, so finishWriting() can tell them from newer
    // ones under the same name.
    writingHeld_.clear();
    for (auto it = held_.cbegin(); it != held_.cend(); ++it) {
        added.push_back((*it)->record);
        writingHeld_.emplace_back(it.key(), *it);
    }
    writingFrom_.clear();
    // Shared ownership keeps these files mapped for the writer even if drop() takes one out of
    // stored_ meanwhile.
    for (const Stored& s : stored_)
        writingFrom_.push_back(s.index);
    written_ = false;
    // The thread gets its own copies of the flags, the path and the lists of shared pointers, so
    // later calls may change stored_ and held_ while it runs.
    writer_ = std::thread([this, from = writingFrom_, keep, added = std::move(added), path = path_] {
        std::vector<SearchIndex::Base> bases;
        for (size_t i = 0; i < from.size(); ++i)
            bases.push_back({from[i].get(), [&keep, i](size_t r) { return i < keep.size() && r < keep[i].size() && keep[i][r]; }, {}});
        std::vector<const IndexRecord*> records;
        for (const auto& r : added)
            records.push_back(r.get());
        // Set before written_, whose atomic store publishes it, so whoever sees written_ as true
        // also sees this result.
        writeOk_ = SearchIndex::write(path, bases, records);
        written_ = true;
    });
}

void LibraryIndex::finishWriting()
{
    if (!writer_.joinable())
        return;
    // Blocks until the writer ends, which is what settle() relies on.
    writer_.join();
    written_ = false;
    // If the write or the open failed, stored_ and held_ stay as they are, and the next
    // recordings() call finds the same work to start again.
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
    // Gives up the writer's hold on the old files and records, so their memory can be freed.
    writingFrom_.clear();
    writingHeld_.clear();
}

void LibraryIndex::settle() { finishWriting(); }

// Compared after each file read. With 0, every record exceeds the budget, as bytesOf() is at least
// 256, so each goes to a file of parts at once if it can be written.
void LibraryIndex::setHeldBudget(qint64 bytes) { heldBudget_ = bytes; }
