/*
 * Recognises speakers by comparing voice vectors with a learned book, and stores that book as
 * JSON. voice() condenses a speaker file into the kind of vector that match() compares and learn()
 * takes in. learn() and unlearn() return a changed copy, which lasts only once it is passed to
 * save(). carryNames() uses no vectors: it moves names from an earlier speaker file by overlap in
 * time. An empty result from normalized() marks an unusable vector, and its callers check for it.
 */
#include "speech/VoiceBook.h"

#include "aitools/Speakers.h"
#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/Json.h"
#include "base/JsonReader.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace VoiceBook {

namespace {

// Zero point of the stored "updated" seconds. decode() and encode() must share it, or dates would
// shift on each load and save.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

VoiceProfile decode(const QJsonObject& o)
{
    const Json::Reader r(o);
    VoiceProfile profile;
    profile.id = QUuid::fromString(r.string(u"id"_s));
    // fromString() yields a null id for malformed text; throwing here makes read() drop this
    // profile and mark the file as not whole.
    if (profile.id.isNull())
        throw Json::DecodeError(u"id"_s, u"not a UUID"_s);
    profile.name = r.string(u"name"_s);
    for (const QJsonValue& v : r.array(u"voice"_s))
        profile.voice.push_back(Json::readFloat(v, u"voice"_s));
    profile.samples = r.integer(u"samples"_s);
    const double seconds = r.number(u"updated"_s);
    // Rounded, not truncated, because a decimal fraction times 1000 can land just under the
    // intended millisecond.
    profile.updated = referenceDate().addMSecs(qint64(std::llround(seconds * 1000)));
    return profile;
}

Json::Value encode(const VoiceProfile& p)
{
    Json::Array voice;
    for (float x : p.voice)
        voice.push_back(Json::Value::fromFloat(x));
    Json::Object o;
    Json::put(o, u"id"_s, p.id.toString(QUuid::WithoutBraces).toUpper());
    Json::put(o, u"name"_s, p.name);
    Json::put(o, u"voice"_s, std::move(voice));
    Json::put(o, u"samples"_s, p.samples);
    Json::put(o, u"updated"_s, double(referenceDate().msecsTo(p.updated)) / 1000.0);
    return o;
}

// What could be read, plus whether anything was lost; save() needs the flag to decide on a backup.
struct Reading {
    std::vector<VoiceProfile> book;
    bool whole = true; // every byte of the file made it into the book
};

Reading read(const QString& path)
{
    Reading reading;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file has nothing to lose and counts as whole; one that exists but cannot be
        // opened does not.
        reading.whole = !file.exists();
        return reading;
    }
    QJsonArray entries;
    try {
        entries = Json::parseArray(file.readAll());
    } catch (const Json::DecodeError&) {
        reading.whole = false;
        return reading;
    }
    for (const QJsonValue& v : entries) {
        try {
            reading.book.push_back(decode(Json::readObject(v, u"profile"_s)));
        } catch (const Json::DecodeError&) {
            reading.whole = false; // this voice is lost; the others stay
        }
    }
    return reading;
}

// Finds the first free name: with voices-unreadable.json and voices-unreadable-2.json present, the
// result ends in -3.json. Earlier backups are thus kept.
QString backupName(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + u'/';
    QString name = folder + u"voices-unreadable.json"_s;
    for (int n = 2; QFile::exists(name); ++n)
        name = folder + u"voices-unreadable-"_s + QString::number(n) + u".json"_s;
    return name;
}

bool sameName(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

} // namespace

QString fileURL()
{
    return fileURL(AppPaths::root());
}

QString fileURL(const QString& dataRoot)
{
    return dataRoot + u"/voices.json"_s;
}

std::vector<VoiceProfile> load(const QString& path)
{
    return read(path).book;
}

void save(const std::vector<VoiceProfile>& book, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file is read again just before it is replaced, since load() does not tell its caller
    // about lost entries.
    if (!read(path).whole) {
        const QString backup = backupName(path);
        if (!QFile::copy(path, backup)) {
            // Writing over it now would lose what could not be read.
            AppLog::error(u"voices.json is unreadable and could not be kept aside; not saved"_s);
            return;
        }
        // QFile::copy() carries over the source's permissions, which may be wider than the
        // owner-only mode used for the book.
        QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    Json::Array entries;
    for (const VoiceProfile& p : book)
        entries.push_back(encode(p));
    try {
        AtomicFile::write(path, Json::write(Json::Value(std::move(entries))), 0600);
        // An older file may have been made readable to others; the new one replaced it whole.
    } catch (const Json::EncodingError& e) {
        AppLog::error(u"voices.json not saved: "_s + QString::fromUtf8(e.what()));
    } catch (const FileError& e) {
        AppLog::error(u"voices.json not saved: "_s + QString::fromUtf8(e.what()));
    }
}

// Scales to length 1, so {3, 4} becomes {0.6, 0.8}. Returns an empty vector for empty or all-zero
// input and for a sum of squares that is NaN or overflows.
std::vector<float> normalized(const std::vector<float>& v)
{
    float s = 0;
    for (float x : v)
        s += x * x;
    const float root = std::sqrt(s);
    // Written as !(s > 0) so that NaN is rejected as well as zero.
    if (v.empty() || !(s > 0) || !std::isfinite(root))
        return {};
    std::vector<float> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = v[i] / root;
    return out;
}

float similarity(const std::vector<float>& a, const std::vector<float>& b)
{
    const auto x = normalized(a), y = normalized(b);
    if (x.empty() || y.empty() || x.size() != y.size())
        return -1;
    float dot = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        dot += x[i] * y[i];
    return dot;
}

// Works in two passes: each speaker first picks its best profile if the choice is clear, then the
// profiles are handed out in order of similarity.
QMap<QString, VoiceProfile> match(const QMap<QString, std::vector<float>>& voices,
                                  const std::vector<VoiceProfile>& book)
{
    struct Accepted {
        QString speaker;
        std::size_t profile;
        float similarity;
    };
    std::vector<Accepted> accepted;
    for (auto it = voices.begin(); it != voices.end(); ++it) {
        if (book.empty())
            continue;
        std::vector<std::pair<std::size_t, float>> candidates;
        for (std::size_t p = 0; p < book.size(); ++p)
            candidates.push_back({p, similarity(*it, book[p].voice)});
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        const auto& [first, best] = candidates.front();
        // The best score must reach 0.8 and lead the runner-up by 0.1. Scores of 0.90 and 0.75 are
        // accepted; 0.90 and 0.85 are too close to call, so the speaker stays unrecognised.
        if (best >= matchThreshold && (candidates.size() == 1 || best - candidates[1].second >= matchMargin))
            accepted.push_back({it.key(), first, best});
    }
    // Closest first, so when two speakers pick one profile the better match gets it. The other
    // gets nothing, as its second choice is not tried. Speaker order settles equal scores.
    std::sort(accepted.begin(), accepted.end(), [](const Accepted& a, const Accepted& b) {
        return a.similarity != b.similarity ? a.similarity > b.similarity : a.speaker < b.speaker;
    });
    QMap<QString, VoiceProfile> result;
    std::set<QUuid> given;
    for (const Accepted& a : accepted)
        if (given.insert(book[a.profile].id).second)
            result.insert(a.speaker, book[a.profile]);
    return result;
}

// Weighted sum over the shorter of the two lengths. The result is not of unit length; learn()
// normalises it.
std::vector<float> blend(const std::vector<float>& old, const std::vector<float>& fresh, float weight)
{
    const std::size_t n = std::min(old.size(), fresh.size());
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float scaled = weight * old[i];
        out[i] = scaled + fresh[i];
    }
    return out;
}

// Updates the profile with this name, or adds one under the given id. A blank name or unusable
// voice returns the book unchanged.
std::vector<VoiceProfile> learn(std::vector<VoiceProfile> book, const QString& name, const std::vector<float>& voice,
                                const QDateTime& date, const QUuid& id)
{
    const QString trimmed = name.trimmed();
    const std::vector<float> unit = normalized(voice);
    if (trimmed.isEmpty() || unit.empty())
        return book;
    const auto found =
        std::find_if(book.begin(), book.end(), [&](const VoiceProfile& p) { return sameName(p.name, trimmed); });
    if (found != book.end() && found->voice.size() == unit.size()) {
        // The old vector weighs as much as its sample count, up to 10. After 3 samples the sum is
        // 3 × old + new; from 10 on, a new recording keeps one part in eleven, so the profile can
        // still follow a changing voice.
        found->voice =
            normalized(blend(found->voice, unit, float(std::min<qint64>(found->samples, learningWeightCap))));
        found->samples += 1;
        found->name = trimmed;
        found->updated = date;
        return book;
    }
    // Vectors of different lengths cannot be blended, so every entry with this name is removed and
    // learning starts over at one sample with the new id.
    if (found != book.end())
        std::erase_if(book, [&](const VoiceProfile& p) { return sameName(p.name, trimmed); });
    book.push_back(VoiceProfile{id, trimmed, unit, 1, date});
    return book;
}

// Takes back one sample from the count, and removes the profile when the last one goes. The vector
// itself stays as blended; a count below the cap gives it less weight in the next learn().
std::vector<VoiceProfile> unlearn(std::vector<VoiceProfile> book, const QString& name)
{
    const auto found =
        std::find_if(book.begin(), book.end(), [&](const VoiceProfile& p) { return sameName(p.name, name); });
    if (found == book.end())
        return book;
    if (found->samples > 1)
        found->samples -= 1;
    else
        book.erase(found);
    return book;
}

bool nameTaken(const QString& name, const QMap<QString, QString>& names)
{
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return sameName(n, name); });
}

// Sums the unit vectors of the raw speakers that resolve to this one, weighted by speaking time.
// Returns none when the file has no voices or no usable vector belongs to the speaker.
std::optional<std::vector<float>> voice(const QString& speaker, const SpeakerFile& file)
{
    if (!file.voices)
        return std::nullopt;
    std::map<QString, double> time;
    for (const SpeakerTurn& t : file.turns)
        time[t.speaker] += t.end - t.start;
    std::vector<float> sum;
    for (auto it = file.voices->begin(); it != file.voices->end(); ++it) {
        if (Speakers::resolveMerged(it.key(), file) != speaker)
            continue;
        const std::vector<float> unit = normalized(*it);
        if (unit.empty())
            continue;
        const auto spoken = time.find(it.key());
        // A raw speaker without turns weighs 1.0; one with turns weighs its seconds, but at least
        // 0.1, so that its vector never drops out or counts negatively.
        const float w = float(spoken == time.end() ? 1.0 : std::max(spoken->second, speechTimeFloor));
        // The first usable vector fixes the length, and later ones of another length are skipped.
        if (sum.empty()) {
            sum.resize(unit.size());
            for (std::size_t i = 0; i < unit.size(); ++i)
                sum[i] = w * unit[i];
        } else if (sum.size() == unit.size()) {
            for (std::size_t i = 0; i < unit.size(); ++i)
                sum[i] += w * unit[i];
        }
    }
    if (sum.empty())
        return std::nullopt;
    return normalized(sum);
}

// Each new speaker is paired with the named earlier speaker it overlaps longest, and takes the
// name if that overlap covers more than half of its own speech.
QMap<QString, QString> carryNames(const SpeakerFile& earlier, const std::vector<SpeakerTurn>& turns)
{
    QMap<QString, QString> named;
    // Names are filed under the merged speaker, the same id the overlaps are summed under below.
    for (auto it = earlier.names.begin(); it != earlier.names.end(); ++it)
        named.insert(Speakers::resolveMerged(it.key(), earlier), *it);
    if (named.isEmpty())
        return {};
    std::map<QString, double> speech;
    for (const SpeakerTurn& t : turns)
        speech[t.speaker] += t.end - t.start;
    // Sorted by start so that the inner loop can stop at the first earlier turn that begins after
    // the new one ends.
    std::vector<SpeakerTurn> before = earlier.turns;
    std::stable_sort(before.begin(), before.end(),
                     [](const SpeakerTurn& a, const SpeakerTurn& b) { return a.start < b.start; });
    std::map<QString, std::map<QString, double>> overlap;
    for (const SpeakerTurn& t : turns) {
        for (const SpeakerTurn& e : before) {
            if (t.start >= e.end)
                continue;
            if (t.end <= e.start)
                break;
            const QString who = Speakers::resolveMerged(e.speaker, earlier);
            if (named.contains(who))
                overlap[t.speaker][who] += std::min(t.end, e.end) - std::max(t.start, e.start);
        }
    }
    struct Candidate {
        QString speaker, earlier;
        double share;
    };
    std::vector<Candidate> candidates;
    for (const auto& [speaker, by] : overlap) {
        auto best = by.begin(); // ascending ids: a tie keeps the smaller
        for (auto it = by.begin(); it != by.end(); ++it)
            if (it->second > best->second)
                best = it;
        const double time = speech[speaker];
        // With 10 s of speech, a 6 s overlap gives a share of 0.6 and qualifies; 5 s gives exactly
        // 0.5 and does not.
        if (time > 0 && best->second / time > carryOverShare)
            candidates.push_back({speaker, best->first, best->second / time});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.share != b.share ? a.share > b.share : a.speaker < b.speaker;
    });
    // Each earlier speaker hands its name on once, to the candidate with the largest share, so two
    // new speakers split from one old speaker do not both receive it.
    QMap<QString, QString> result;
    std::set<QString> used;
    for (const Candidate& c : candidates)
        if (used.insert(c.earlier).second)
            result.insert(c.speaker, named.value(c.earlier));
    return result;
}

// Gives each speaker's longest turns first, up to limit, with equal lengths in time order. Turns
// under 1 s are left out, and a speaker with nothing longer has no entry at all.
QMap<QString, std::vector<TimeSpan>> longestTurns(const std::vector<SpeakerTurn>& turns, int limit)
{
    QMap<QString, std::vector<SpeakerTurn>> groups;
    for (const SpeakerTurn& t : turns)
        if (t.end - t.start >= shortestUsableTurn)
            groups[t.speaker].push_back(t);
    QMap<QString, std::vector<TimeSpan>> spans;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        std::vector<SpeakerTurn>& g = *it;
        std::stable_sort(g.begin(), g.end(), [](const SpeakerTurn& a, const SpeakerTurn& b) {
            const double la = a.end - a.start, lb = b.end - b.start;
            return la != lb ? la > lb : a.start < b.start;
        });
        std::vector<TimeSpan>& out = spans[it.key()];
        for (std::size_t i = 0; i < g.size() && int(i) < limit; ++i)
            out.push_back(TimeSpan{g[i].start, g[i].end});
    }
    return spans;
}

} // namespace VoiceBook
