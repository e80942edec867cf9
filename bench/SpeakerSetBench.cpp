// Speaker separation over the benchmark set that bench/make_speaker_set.py
// makes, each conversation stored first as the app stores a recording
// (audio.m4a: AAC, 32 kbit/s, through AudioFiles::compress) and separated
// through Diarizer::run, as the speaker job does: for every conversation the
// error rate (missed speech, false alarm and confusion, 0.25 s collar; where
// two speak, either counts) and the speakers found, then per condition, per
// group (two men, two women, …) and per half (calibrated, held out). With
// --dither N, N copies of every conversation with ±1 LSB of triangular dither
// are stored and separated too: a conversation is stable when every copy
// gives the count of the undithered one. The real-time factor is each
// conversation's own thread CPU time (reading the AAC and separating) over its
// length, so the figure holds while several conversations run side by side.
//
//   orlatch_speaker_set_bench SET_FOLDER [--only TEXT] [--jobs N] [--dither N] [--wav] [--tune name=value ...]
//
// --tune sets a field of SpeakerSeparator::Tuning (calibration sweeps; the
// separator is then called directly on the decoded AAC); --wav reads the
// WAV files instead of their AAC copies.

#include "BenchSupport.h"
#include "Conversations.h"

#include "platform/media/AudioFileReader.h"
#include "recording/AudioFiles.h"
#include "speech/Diarizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// One row of set.tsv with its results. A worker writes only to the entry whose index it drew, so
// the results need no lock, and the vector keeps the order of set.tsv for the tables.
struct Entry {
    QString name, condition, half, group;
    int speakers = 0;
    double seconds = 0;
    // results
    ErrorRates rates;
    int found = 0;
    double cpu = 0;
    std::vector<int> ditheredFound; // one a dithered copy
    double ditheredWorst = 0;       // the worst error rate among the copies
    // True for an empty list too, so the sums ask this only of conversations that have dithered
    // copies.
    bool stable() const
    {
        return std::all_of(ditheredFound.begin(), ditheredFound.end(), [&](int n) { return n == found; });
    }
};

// The group a conversation belongs to, by its people's sexes (voices.tsv).
QString groupOf(const QStringList& people, const std::map<QString, QString>& sexes)
{
    // Only the exact value "m" counts as a man; another value, or a name that is not in the map,
    // counts as a woman. The two sums matter for pairs alone, since the other groups go by the
    // number of people.
    int men = 0, women = 0;
    for (const QString& p : people) {
        const auto it = sexes.find(p);
        if (it != sexes.end() && it->second == u"m"_s)
            ++men;
        else
            ++women;
    }
    switch (people.size()) {
    case 1:
        return u"one voice"_s;
    case 2:
        return men == 2 ? u"two men"_s : women == 2 ? u"two women"_s : u"man + woman"_s;
    case 3:
        return u"three speakers"_s;
    case 4:
        return u"four speakers"_s;
    case 5:
        return u"five speakers"_s;
    // Takes six and anything above. An empty people column does not end here: splitting an empty
    // string still gives one part, so it counts as one voice.
    default:
        return u"six speakers"_s;
    }
}

// Asks the reader for the separator's own sample rate, the same rate the tuned path asks for when
// it reads a file.
std::vector<qint16> readPcm(const QString& path)
{
    AudioFileReader reader(path, SpeakerSeparator::sampleRate);
    return reader.readAll();
}

// The sound stored as the app stores it, at `m4a`; false when it cannot be written.
bool storeAsTheAppDoes(const std::vector<qint16>& pcm, const QString& m4a)
{
    // The encoder works from a file, so the samples go to disk first as bare 16-bit values, two
    // bytes a sample: 16000 samples make 32000 bytes.
    const QString raw = m4a + u".pcm"_s;
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto bytes = qint64(pcm.size() * sizeof(qint16));
    if (file.write(reinterpret_cast<const char*>(pcm.data()), bytes) != bytes)
        return false;
    // Closing flushes what QFile still buffers; without it the encoder could read a file that
    // lacks its last samples.
    file.close();
    // An exception turns into false here. If it left the worker's thread function, the whole
    // program would end and the results of the other conversations would be lost.
    try {
        AudioFiles::compress(raw, m4a); // takes raw away
    } catch (...) {
        QFile::remove(raw);
        return false;
    }
    return true;
}

// Brings the Diarizer's turns into the separator's segment type, so that scoring and counting are
// the same code for the app's path and the tuned one.
std::vector<SpeakerSeparator::Segment> asSegments(const Diarizer::Separation& s)
{
    std::vector<SpeakerSeparator::Segment> out;
    for (const SpeakerTurn& t : s.turns)
        out.push_back({t.speaker, float(t.start), float(t.end)});
    return out;
}

// Dividing by 32768 maps -32768 to exactly -1 and 32767 to just below 1.
std::vector<float> floats(const std::vector<qint16>& pcm)
{
    std::vector<float> out(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        out[i] = float(pcm[i]) / 32768.0f;
    return out;
}

// Counts distinct labels, not segments: turns by A, B and A again give 2, and no segments give 0.
int countOf(const std::vector<SpeakerSeparator::Segment>& segments)
{
    std::set<QString> found;
    for (const auto& s : segments)
        found.insert(s.speaker);
    return int(found.size());
}

// The clock covers the calling thread alone, so a difference means something only between two
// calls on the same thread. Work that a callee hands to another thread is not in it.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The reference of a conversation (its sound is read where it is separated).
Conversation load(const QString& folder, const QString& name, std::size_t samples)
{
    Conversation c;
    // Silence of the given length stands in for the sound, which keeps the length of the
    // conversation without a second read of the WAV.
    c.samples.assign(samples, 0.0f);
    QFile rttm(folder + u"/"_s + name + u".rttm"_s);
    // Without a readable RTTM file the conversation comes back with no turns.
    if (!rttm.open(QIODevice::ReadOnly))
        return c;
    std::map<QString, int> ids;
    for (const QString& line : QString::fromUtf8(rttm.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // The fields used are 3 for the start, 4 for the length and 7 for the speaker's name.
        // "SPEAKER talk 1 2.50 1.25 <NA> <NA> anna" gives a turn from 2.5 to 3.75 s. Lines of
        // another type, or with fewer than eight fields, are passed over.
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 8 || f[0] != u"SPEAKER"_s)
            continue;
        // Numbers speakers from 0 in the order they first appear. The size is taken before the
        // insertion, so the first name gets 0 and the second 1; a name seen before keeps its
        // number, as try_emplace leaves an existing entry alone.
        const int id = ids.try_emplace(f[7], int(ids.size())).first->second;
        const double start = f[3].toDouble();
        c.turns.push_back({start, start + f[4].toDouble(), id});
    }
    c.speakers = int(ids.size());
    return c;
}

// Applies one "name=value" setting to t; false when the value is not a number or the name is
// unknown, and t is then unchanged.
bool tune(SpeakerSeparator::Tuning& t, const QString& setting)
{
    const QString name = setting.section(u'=', 0, 0);
    bool ok = false;
    // Takes everything after the first equals sign, so "penalty=1=2" fails as a number instead of
    // being cut short.
    const double v = setting.section(u'=', 1).toDouble(&ok);
    if (!ok)
        return false;
    // The pointers lead into the caller's t, so a write through the map changes that object. A new
    // field of type double needs a line here before --tune can reach it.
    const std::map<QString, double*> fields = {
        {u"speechShare"_s, &t.speechShare},
        {u"leastAboveFloor"_s, &t.leastAboveFloor},
        {u"mostAboveFloor"_s, &t.mostAboveFloor},
        {u"bridge"_s, &t.bridge},
        {u"holdShare"_s, &t.holdShare},
        {u"windowSeconds"_s, &t.windowSeconds},
        {u"joinPause"_s, &t.joinPause},
        {u"penalty"_s, &t.penalty},
        {u"separation"_s, &t.separation},
        {u"sure"_s, &t.sure},
        {u"evidence"_s, &t.evidence},
        {u"shortestSpeaker"_s, &t.shortestSpeaker},
        {u"speakerShare"_s, &t.speakerShare},
        {u"turnsLevel"_s, &t.turnsLevel},
        {u"switchInside"_s, &t.switchInside},
        {u"switchAtPause"_s, &t.switchAtPause},
        {u"turnPause"_s, &t.turnPause},
        {u"farPitch"_s, &t.farPitch},
    };
    // This field is an int and cannot stand among the double pointers. The fraction is dropped:
    // 2.9 sets 2.
    if (name == u"components"_s) {
        t.components = int(v);
        return true;
    }
    const auto it = fields.find(name);
    if (it == fields.end())
        return false;
    *it->second = v;
    return true;
}

} // namespace

// Exit codes: 0 when the tables were printed, 1 when set.tsv cannot be opened, 2 for wrong
// arguments.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr,
                     "usage: orlatch_speaker_set_bench SET_FOLDER [--only TEXT] [--jobs N] [--tune name=value]\n");
        return 2;
    }
    const QString folder = args.takeFirst();
    QString only;
    // Text that is not a number parses as 0 before the clamp, which gives one job and no dithered
    // copies.
    int jobs = 1, dither = 0;
    bool wav = false, tuned = false;
    SpeakerSeparator::Tuning tuning;
    // An option that takes a value matches only while an argument is left, so "--jobs" at the end
    // of the line falls through to the unknown-argument message.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--only"_s && !args.isEmpty())
            only = args.takeFirst();
        else if (a == u"--jobs"_s && !args.isEmpty())
            jobs = std::clamp(args.takeFirst().toInt(), 1, 16);
        else if (a == u"--dither"_s && !args.isEmpty())
            dither = std::clamp(args.takeFirst().toInt(), 0, 100);
        else if (a == u"--wav"_s)
            wav = true;
        else if (a == u"--tune"_s && !args.isEmpty()) {
            // Giving the option at all switches the path, even when the value equals the default.
            // Several --tune options add up in the same Tuning.
            tuned = true;
            const QString setting = args.takeFirst();
            if (!tune(tuning, setting)) {
                std::fprintf(stderr, "unknown setting %s\n", qPrintable(setting));
                return 2;
            }
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            return 2;
        }
    }
    QFile list(folder + u"/set.tsv"_s);
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no set.tsv in %s: make the set with bench/make_speaker_set.py\n", qPrintable(folder));
        return 1;
    }
    std::map<QString, QString> sexes;
    QFile voiceList(folder + u"/voices.tsv"_s);
    // The first line holds the column names and is dropped. The file is optional; without it the
    // map stays empty.
    if (voiceList.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(voiceList.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1))
            sexes[line.section(u'\t', 0, 0)] = line.section(u'\t', 1, 1);
    std::vector<Entry> entries;
    for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        // Empty parts are kept here, unlike in the split into lines, so that an empty column does
        // not shift the ones after it.
        const QStringList f = line.split(u'\t');
        // --only matches any part of the conversation's name, with case.
        if (f.size() < 6 || (!only.isEmpty() && !f[0].contains(only)))
            continue;
        Entry e;
        e.name = f[0];
        e.condition = f[1];
        e.half = f[2];
        e.speakers = f[3].toInt();
        e.seconds = f[4].toDouble();
        // Needs the sexes read above, so voices.tsv has to be loaded before this loop.
        e.group = groupOf(f[5].split(u','), sexes);
        entries.push_back(std::move(e));
    }
    // Holds the dithered copies and goes away at the end of the run, while the plain AAC copies
    // stay in the set folder for the next one.
    QTemporaryDir scratch;
    // Taken before the workers start, so it shows what else the machine was doing and not the
    // bench's own load.
    const double loadBefore = loadAverage();
    std::atomic<std::size_t> next{0};
    // Built after all the --tune options are in. The workers share this one const object, and it
    // is called only in tuned runs.
    const SpeakerSeparator separator(tuning);
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            // The atomic step gives an index to one worker alone, and faster workers simply draw
            // more. The vector has its full size before the threads start, so the reference to the
            // entry stays valid.
            for (std::size_t i = next++; i < entries.size(); i = next++) {
                Entry& e = entries[i];
                const QString wavPath = folder + u"/"_s + e.name + u".wav"_s;
                // Always the original WAV, even when the AAC is what gets separated: its length
                // goes into the reference, and its samples are what is stored and dithered.
                const std::vector<qint16> pcm = readPcm(wavPath);
                const Conversation talk = load(folder, e.name, pcm.size());
                // The app's path: the stored AAC through the Diarizer; tuned runs call the separator.
                const auto separate = [&](const QString& path) {
                    if (!tuned)
                        return asSegments(Diarizer::run(path));
                    AudioFileReader reader(path, SpeakerSeparator::sampleRate);
                    return separator.separate(floats(reader.readAll())).segments;
                };
                const QString m4a = folder + u"/"_s + e.name + u".m4a"_s;
                // The tests run in this order so that --wav stores nothing and an AAC file already
                // there is used again. That file is not compared with the WAV, so after remaking a
                // conversation its old copy must be deleted.
                if (!wav && !QFileInfo::exists(m4a) && !storeAsTheAppDoes(pcm, m4a)) {
                    std::fprintf(stderr, "cannot store %s as AAC\n", qPrintable(e.name));
                    continue;
                }
                // Starts after the AAC is stored, so encoding does not count; reading the file and
                // separating do.
                const double before = threadCpuSeconds();
                const std::vector<SpeakerSeparator::Segment> segments = separate(wav ? wavPath : m4a);
                e.cpu = threadCpuSeconds() - before;
                e.rates = errorRates(talk, segments);
                e.found = countOf(segments);
                // Triangular dither of ±1 LSB, a seed per conversation and copy.
                for (int copy = 0; copy < dither; ++copy) {
                    // The seed comes from the name and the copy's number, not from the thread, so
                    // the number of jobs does not change the noise.
                    std::mt19937 random(unsigned(qHash(e.name) + 7919u * unsigned(copy + 1)));
                    // The difference of two such draws is -1, 0 or 1 with chances of 1/4, 1/2 and
                    // 1/4, which makes the triangle. The clamp keeps 32767 + 1 from wrapping round
                    // to -32768.
                    std::uniform_int_distribution<int> half(0, 1);
                    std::vector<qint16> noisy = pcm;
                    for (qint16& x : noisy)
                        x = qint16(std::clamp(int(x) + half(random) - half(random), -32768, 32767));
                    // Conversation and copy are both in the name, so workers running side by side
                    // do not write to the same file.
                    const QString path = scratch.filePath(e.name + u"-"_s + QString::number(copy) + u".m4a"_s);
                    // A copy that cannot be stored is left out, so the list may hold fewer numbers
                    // than --dither asked for.
                    if (!storeAsTheAppDoes(noisy, path))
                        continue;
                    const std::vector<SpeakerSeparator::Segment> got = separate(path);
                    // Deleted at once, so a worker has no more than one dithered copy on disk at a
                    // time.
                    QFile::remove(path);
                    e.ditheredFound.push_back(countOf(got));
                    e.ditheredWorst = std::max(e.ditheredWorst, errorRates(talk, got).total());
                }
            }
        });
    // The tables read what the workers write, and the workers use locals of main by reference, so
    // all must have ended before going on.
    for (std::thread& w : workers)
        w.join();

    QTextStream out(stdout);
    // Rates are fractions: 0.1234 prints as 12.3 %.
    const auto percent = [](double x) { return QString::number(100 * x, 'f', 1) + u" %"_s; };
    const auto counts = [](const std::vector<int>& found) {
        QStringList shown;
        for (int n : found)
            shown << QString::number(n);
        return shown.join(u" "_s);
    };
    out << "| conversation | half | group | speakers true / found | error rate | missed | false alarm | confusion |"
           " dithered copies found | worst copy |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    for (const Entry& e : entries)
        out << "| " << e.name << " | " << e.half << " | " << e.group << " | " << e.speakers << " / " << e.found
            << " | " << percent(e.rates.total()) << " | " << percent(e.rates.missed) << " | "
            << percent(e.rates.falseAlarm) << " | " << percent(e.rates.confusion) << " | "
            << counts(e.ditheredFound) << " | " << (e.ditheredFound.empty() ? u"–"_s : percent(e.ditheredWorst))
            << " |\n";

    // One running sum type serves conditions, groups and halves; each table prints the fields it
    // needs.
    struct Sum {
        QString half;
        int n = 0, right = 0, speakers = 0, replies = 0, heard = 0, under = 0, dithered = 0, stable = 0;
        double scored = 0, errors = 0, worst = 0, seconds = 0, cpu = 0;
        QStringList found;
        std::vector<double> rates;
        // Sorts a copy, so the rates stay in the order they were added. An even count takes the
        // mean of the middle two: 0.1, 0.2, 0.4 and 0.9 give 0.3. No rates give 0.
        double median() const
        {
            std::vector<double> r = rates;
            std::sort(r.begin(), r.end());
            return r.empty() ? 0 : r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
        }
    };
    std::map<QString, Sum> conditions, groups, halves;
    // The map sorts by key; this keeps the conditions in the order set.tsv first names them.
    std::vector<QString> order;
    for (const Entry& e : entries) {
        // The half comes first, and the tables cut it off again at the first space, so a half's
        // name must not contain one. Spaces in the condition do no harm.
        const QString key = e.half + u" "_s + e.condition;
        if (!conditions.count(key))
            order.push_back(key);
        // Adds the conversation to its three sums in one pass. Operator[] creates a sum on first
        // use, and map elements do not move, so the pointers hold.
        for (Sum* s : {&conditions[key], &halves[e.half], &groups[e.half + u" "_s + e.group]}) {
            s->half = e.half;
            s->n += 1;
            s->right += e.found == e.speakers ? 1 : 0;
            // Strictly below: a rate of exactly 0.15 does not count.
            s->under += e.rates.total() < 0.15 ? 1 : 0;
            // Overwritten by each conversation, so the column in the table speaks for a condition
            // whose conversations all have the same number of speakers.
            s->speakers = e.speakers;
            s->scored += e.rates.scored;
            // Turns the rate back into an amount of error, so the total weighs conversations by
            // scored length. 10 % of 60 and 30 % of 20 make 12 of 80, or 15 %, where a plain mean
            // of the rates would say 20 %.
            s->errors += e.rates.total() * e.rates.scored;
            s->worst = std::max(s->worst, e.rates.total());
            s->rates.push_back(e.rates.total());
            s->seconds += e.seconds;
            s->cpu += e.cpu;
            s->found << QString::number(e.found);
            s->replies += e.rates.replies;
            s->heard += e.rates.repliesHeard;
            // Keeps conversations without copies out of both numbers, as stable() would count them
            // as stable.
            if (!e.ditheredFound.empty()) {
                s->dithered += 1;
                s->stable += e.stable() ? 1 : 0;
            }
        }
    }
    const auto replies = [](const Sum& s) {
        return s.replies > 0 ? QString::number(s.heard) + u" of "_s + QString::number(s.replies) : u"–"_s;
    };
    const auto stable = [&](const Sum& s) {
        return s.dithered > 0 ? QString::number(s.stable) + u" of "_s + QString::number(s.dithered) : u"–"_s;
    };
    const auto of = [](int a, int n) { return QString::number(a) + u" of "_s + QString::number(n); };
    out << "\n| condition | half | conversations | speakers | found | number right | under 15 % | error rate (all) | "
           "worst | short replies heard | same count in every dithered copy |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    for (const QString& c : order) {
        const Sum& s = conditions[c];
        out << "| " << c.section(u' ', 1) << " | " << s.half << " | " << s.n << " | " << s.speakers << " | "
            << s.found.join(u", "_s) << " | " << of(s.right, s.n) << " | " << of(s.under, s.n) << " | "
            << percent(s.scored > 0 ? s.errors / s.scored : 0) << " | " << percent(s.worst) << " | " << replies(s)
            << " | " << stable(s) << " |\n";
    }
    out << "\n| group | half | conversations | under 15 % | right count | median error rate | worst | "
           "same count in every dithered copy |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- | --- |\n";
    // Follows the map's order, so the groups of one half stand together, sorted by name.
    for (const auto& [key, s] : groups)
        out << "| " << key.section(u' ', 1) << " | " << s.half << " | " << s.n << " | " << of(s.under, s.n) << " | "
            << of(s.right, s.n) << " | " << percent(s.median()) << " | " << percent(s.worst) << " | " << stable(s)
            << " |\n";
    out << "\n| half | conversations | audio | number right | under 15 % | error rate (all) | worst | "
           "short replies heard | same count in every dithered copy | real-time factor (thread CPU) |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    // A conversation belongs to exactly one half, so adding up the halves counts it once.
    double cpu = 0, seconds = 0;
    for (const auto& [half, s] : halves) {
        out << "| " << half << " | " << s.n << " | " << QString::number(s.seconds / 60, 'f', 0) << " min | "
            << of(s.right, s.n) << " | " << of(s.under, s.n) << " | " << percent(s.scored > 0 ? s.errors / s.scored : 0)
            << " | " << percent(s.worst) << " | " << replies(s) << " | " << stable(s) << " | "
            << QString::number(s.cpu / s.seconds, 'f', 4) << " |\n";
        cpu += s.cpu;
        seconds += s.seconds;
    }
    // Total CPU time over total audio, so long conversations weigh more: 3 s of CPU for 600 s of
    // sound is 0.0050. With no conversations it prints 0.
    out << "\nreal-time factor over all: " << QString::number(seconds > 0 ? cpu / seconds : 0, 'f', 4)
        << "; load average " << loadBefore << " before, " << loadAverage() << " after; "
        << (wav ? "from the WAV files" : "from AAC copies") << (tuned ? ", tuned" : ", through Diarizer::run")
        << "; dithered copies: " << dither << "\n";
    return 0;
}
