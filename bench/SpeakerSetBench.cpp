// Speaker separation over the benchmark set that bench/make_speaker_set.py
// makes: for every conversation the error rate (missed speech, false alarm and
// confusion, 0.25 s collar; where two speak, either counts) and the speakers
// found, then per condition and per half (calibrated, held out). The real-time
// factor is each conversation's own thread CPU time over its length, so the
// figure holds while up to --jobs conversations run side by side.
//
//   orlatch_speaker_set_bench SET_FOLDER [--only TEXT] [--jobs N] [--tune name=value ...]
//
// --tune sets a field of SpeakerSeparator::Tuning (calibration sweeps).

#include "BenchSupport.h"
#include "Conversations.h"

#include "platform/media/AudioFileReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

struct Entry {
    QString name, condition, half;
    int speakers = 0;
    double seconds = 0;
    // results
    ErrorRates rates;
    int found = 0;
    double cpu = 0;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Conversation load(const QString& folder, const QString& name)
{
    Conversation c;
    AudioFileReader reader(folder + u"/"_s + name + u".wav"_s, SpeakerSeparator::sampleRate);
    const std::vector<qint16> pcm = reader.readAll();
    c.samples.resize(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        c.samples[i] = float(pcm[i]) / 32768.0f;
    QFile rttm(folder + u"/"_s + name + u".rttm"_s);
    if (!rttm.open(QIODevice::ReadOnly))
        return c;
    std::map<QString, int> ids;
    for (const QString& line : QString::fromUtf8(rttm.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 8 || f[0] != u"SPEAKER"_s)
            continue;
        const int id = ids.try_emplace(f[7], int(ids.size())).first->second;
        const double start = f[3].toDouble();
        c.turns.push_back({start, start + f[4].toDouble(), id});
    }
    c.speakers = int(ids.size());
    return c;
}

bool tune(SpeakerSeparator::Tuning& t, const QString& setting)
{
    const QString name = setting.section(u'=', 0, 0);
    bool ok = false;
    const double v = setting.section(u'=', 1).toDouble(&ok);
    if (!ok)
        return false;
    const std::map<QString, double*> fields = {
        {u"speechShare"_s, &t.speechShare},
        {u"leastAboveFloor"_s, &t.leastAboveFloor},
        {u"mostAboveFloor"_s, &t.mostAboveFloor},
        {u"bridge"_s, &t.bridge},
        {u"holdShare"_s, &t.holdShare},
        {u"windowSeconds"_s, &t.windowSeconds},
        {u"penalty"_s, &t.penalty},
        {u"separation"_s, &t.separation},
        {u"sure"_s, &t.sure},
        {u"evidence"_s, &t.evidence},
        {u"shortestSpeaker"_s, &t.shortestSpeaker},
        {u"speakerShare"_s, &t.speakerShare},
        {u"switchInside"_s, &t.switchInside},
        {u"switchAtPause"_s, &t.switchAtPause},
    };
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
    int jobs = 1;
    SpeakerSeparator::Tuning tuning;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--only"_s && !args.isEmpty())
            only = args.takeFirst();
        else if (a == u"--jobs"_s && !args.isEmpty())
            jobs = std::clamp(args.takeFirst().toInt(), 1, 3);
        else if (a == u"--tune"_s && !args.isEmpty()) {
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
    std::vector<Entry> entries;
    for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        const QStringList f = line.split(u'\t');
        if (f.size() < 5 || (!only.isEmpty() && !f[0].contains(only)))
            continue;
        entries.push_back({f[0], f[1], f[2], f[3].toInt(), f[4].toDouble(), {}, 0, 0});
    }
    const double loadBefore = loadAverage();
    std::atomic<std::size_t> next{0};
    const SpeakerSeparator separator(tuning);
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < entries.size(); i = next++) {
                Entry& e = entries[i];
                const Conversation talk = load(folder, e.name);
                const double before = threadCpuSeconds();
                const SpeakerSeparator::Result result = separator.separate(talk.samples);
                e.cpu = threadCpuSeconds() - before;
                e.rates = errorRates(talk, result.segments);
                std::set<QString> found;
                for (const auto& s : result.segments)
                    found.insert(s.speaker);
                e.found = int(found.size());
            }
        });
    for (std::thread& w : workers)
        w.join();

    QTextStream out(stdout);
    out << "| conversation | half | speakers true / found | error rate | missed | false alarm | confusion |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- |\n";
    for (const Entry& e : entries)
        out << "| " << e.name << " | " << e.half << " | " << e.speakers << " / " << e.found << " | "
            << QString::number(100 * e.rates.total(), 'f', 1) << " % | "
            << QString::number(100 * e.rates.missed, 'f', 1) << " % | "
            << QString::number(100 * e.rates.falseAlarm, 'f', 1) << " % | "
            << QString::number(100 * e.rates.confusion, 'f', 1) << " % |\n";

    struct Sum {
        QString half;
        int n = 0, right = 0, speakers = 0, replies = 0, heard = 0;
        double scored = 0, errors = 0, worst = 0, seconds = 0, cpu = 0;
        QStringList found;
    };
    std::map<QString, Sum> conditions;
    std::vector<QString> order;
    std::map<QString, Sum> halves;
    for (const Entry& e : entries) {
        const QString key = e.half + u" "_s + e.condition;
        if (!conditions.count(key))
            order.push_back(key);
        for (Sum* s : {&conditions[key], &halves[e.half]}) {
            s->half = e.half;
            s->n += 1;
            s->right += e.found == e.speakers ? 1 : 0;
            s->speakers = e.speakers;
            s->scored += e.rates.scored;
            s->errors += e.rates.total() * e.rates.scored;
            s->worst = std::max(s->worst, e.rates.total());
            s->seconds += e.seconds;
            s->cpu += e.cpu;
            s->found << QString::number(e.found);
            s->replies += e.rates.replies;
            s->heard += e.rates.repliesHeard;
        }
    }
    const auto replies = [](const Sum& s) {
        return s.replies > 0 ? QString::number(s.heard) + u" of "_s + QString::number(s.replies) : u"–"_s;
    };
    out << "\n| condition | half | conversations | speakers | found | number right | error rate (all) | worst | "
           "short replies heard |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    for (const QString& c : order) {
        const Sum& s = conditions[c];
        out << "| " << c.section(u' ', 1) << " | " << s.half << " | " << s.n << " | " << s.speakers << " | "
            << s.found.join(u", "_s) << " | " << s.right << " of " << s.n << " | "
            << QString::number(s.scored > 0 ? 100 * s.errors / s.scored : 0, 'f', 1) << " % | "
            << QString::number(100 * s.worst, 'f', 1) << " % | " << replies(s) << " |\n";
    }
    out << "\n| half | conversations | audio | number right | error rate (all) | worst | short replies heard | "
           "real-time factor (thread CPU) |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- | --- |\n";
    double cpu = 0, seconds = 0;
    for (const auto& [half, s] : halves) {
        out << "| " << half << " | " << s.n << " | " << QString::number(s.seconds / 60, 'f', 0) << " min | " << s.right
            << " of " << s.n << " | " << QString::number(s.scored > 0 ? 100 * s.errors / s.scored : 0, 'f', 1)
            << " % | " << QString::number(100 * s.worst, 'f', 1) << " % | " << replies(s) << " | "
            << QString::number(s.cpu / s.seconds, 'f', 4) << " |\n";
        cpu += s.cpu;
        seconds += s.seconds;
    }
    out << "\nreal-time factor over all: " << QString::number(seconds > 0 ? cpu / seconds : 0, 'f', 4)
        << "; load average " << loadBefore << " before, " << loadAverage() << " after\n";
    return 0;
}
