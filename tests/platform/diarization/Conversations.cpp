/*
 * Builds conversations whose speakers and turn times are known, and scores a speaker separation
 * against them. The builders collect clips from speech programs or installed recordings and add
 * them through append(), which keeps samples and turn times in step; the synthetic ones then get
 * noise over the whole length. Picks, lengths and gaps come from one generator seeded by the
 * caller, so the order of the draws is part of the result and moving one changes every later turn.
 * The scoring functions lay reference and found segments on a common grid of 10 ms steps and
 * compare them step by step.
 */
#include "Conversations.h"

#include "platform/media/AudioFileReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Clips are read at this rate and writeWav() states it in the header, so it is the one factor
// between sample counts and seconds.
constexpr int rate = 16000;
// The index in this list is also the speaker's number in espeakConversation().
const QStringList espeakVoices = {u"en-us+m3"_s, u"en-gb+f4"_s, u"en-gb-scotland+m7"_s};

// Sentences are picked by index, so adding or moving one changes what a given seed says.
const QStringList sentences = {
    u"The meeting starts at nine, so please bring the reports with you."_s,
    u"I think we should move the launch to the second week of March."_s,
    u"Our budget for the next quarter looks a little tighter than before."_s,
    u"Could you send me the numbers from the last survey, please?"_s,
    u"The new office has a lot more light and a quieter kitchen."_s,
    u"We talked to three customers and all of them asked for a phone app."_s,
    u"Let me share my screen and walk you through the first draft."_s,
    u"The train was late again this morning, so I missed the start."_s,
    u"If we fix the login problem first, the rest will follow quickly."_s,
    u"My sister lives near the river and grows tomatoes in the garden."_s,
    u"The report says that sales grew by twelve percent in the north."_s,
    u"We should hire another designer before the summer holidays begin."_s,
    u"That sounds reasonable, but I would like to see the costs first."_s,
    u"Yesterday the server stopped twice and nobody knew the reason."_s,
    u"Please write down the questions, and we will answer them on Friday."_s,
    u"The children played football in the park until it got dark."_s,
    u"I agree with most of it, although the timeline feels too short."_s,
    u"Next time, let us book the larger room on the fourth floor."_s,
    u"She explained the plan slowly, one step after the other."_s,
    u"The coffee machine is broken again, which is a real disaster."_s,
};

void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started also lands here, since waitForFinished() then returns
    // false. Throwing keeps a missing or half-written clip from being read as speech.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            (program + u" failed: "_s + QString::fromUtf8(process.readAllStandardError())).toStdString());
}

std::vector<float> floats(const std::vector<qint16>& s)
{
    // Dividing by 32768 maps −32768 to −1 and 32767 to just below 1; writeWav() multiplies by the
    // same number.
    std::vector<float> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = float(s[i]) / 32768.0f;
    return out;
}

// The clip without its silent head and tail.
std::vector<float> trimmed(std::vector<float> s)
{
    auto loud = [](float x) { return std::abs(x) > 0.01f; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    // base() of the reverse search points one past the last loud sample. For {0, 0.5, 0, 0.2, 0}
    // the range runs from index 1 up to 4, so the quiet sample in the middle stays. In a silent
    // clip first is the end and last the beginning, hence the test below.
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    if (first >= last)
        return {};
    return std::vector<float>(first, last);
}

std::vector<float> readFile(const QString& path)
{
    AudioFileReader reader(path, rate);
    return floats(reader.readAll());
}

// Speech of about `seconds` in one voice, from sentences picked by the random source.
std::vector<float> speak(int voice, double seconds, std::mt19937& random, const QString& folder, int& serial)
{
    std::vector<float> out;
    std::uniform_int_distribution<int> pick(0, int(sentences.size()) - 1);
    while (double(out.size()) / rate < seconds) {
        // The counter is shared by all turns of a conversation, so each clip gets a file name of
        // its own.
        const QString path = folder + u"/clip-"_s + QString::number(serial++) + u".wav"_s;
        run(u"espeak-ng"_s, {u"-v"_s, espeakVoices[voice], u"-s"_s, u"165"_s, u"-w"_s, path, sentences[pick(random)]});
        const std::vector<float> clip = trimmed(readFile(path));
        QFile::remove(path);
        // The pause of 4000 samples stands between sentences and not before the first, so it
        // counts as part of the turn.
        if (!out.empty())
            out.insert(out.end(), std::size_t(0.25 * rate), 0.0f);
        out.insert(out.end(), clip.begin(), clip.end());
    }
    // The loop overshoots by up to a sentence, and the surplus is cut off, in mid-word if need be.
    // A cut inside a pause would leave silence at the end, so the result is trimmed again and may
    // be a little shorter than asked.
    out.resize(std::size_t(seconds * rate));
    return trimmed(std::move(out));
}

// The gap goes in before the start is read, so it belongs to no turn. With 2 s there already, a
// gap of 0.5 s and a turn of 3 s, the turn is recorded as 2.5 to 5.5.
void append(Conversation& c, const std::vector<float>& turn, int speaker, double gap)
{
    c.samples.insert(c.samples.end(), std::size_t(gap * rate), 0.0f);
    const double start = c.seconds();
    c.samples.insert(c.samples.end(), turn.begin(), turn.end());
    c.turns.push_back({start, c.seconds(), speaker});
}

// A little room noise over the whole conversation, the same for the same seed.
void addNoise(Conversation& c, unsigned seed)
{
    // A generator of its own, so the noise depends on the seed and the length but not on how many
    // draws the speech took.
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0, 0.0015f);
    for (float& x : c.samples)
        x += gauss(random);
}

// The clip brought to an active speech level of −20 dBFS (over its samples louder than −34 dBFS).
void toSpeechLevel(std::vector<float>& clip)
{
    double power = 0;
    std::size_t loud = 0;
    for (float x : clip)
        if (std::abs(x) > 0.02f) {
            power += double(x) * x;
            ++loud;
        }
    // The target of 0.1 is −20 dBFS as an amplitude: loud samples with an rms of 0.05 get a gain
    // of 2. Measuring only these keeps pauses within the clip from raising the gain. A clip with
    // none of them stays as it is, which also avoids a division by zero.
    const float gain = loud > 0 ? float(0.1 / std::sqrt(power / double(loud))) : 1.0f;
    for (float& x : clip)
        x *= gain;
}

// Speech of about `seconds` in one flite voice, each sentence brought to an
// active speech level of −20 dBFS.
std::vector<float> fliteSpeech(const FliteVoice& voice, double seconds, std::mt19937& random, const QString& folder,
                               int& serial)
{
    std::vector<float> out;
    std::uniform_int_distribution<int> pick(0, int(sentences.size()) - 1);
    std::uniform_real_distribution<double> pause(0.15, 0.4);
    // The distribution needs a lower bound no greater than the upper one; a highHz below lowHz
    // becomes a range of the single value lowHz.
    std::uniform_real_distribution<double> pitch(voice.lowHz, std::max(voice.lowHz, voice.highHz));
    while (double(out.size()) / rate < seconds) {
        const QString path = folder + u"/clip-"_s + QString::number(serial++) + u".wav"_s;
        QStringList arguments = {u"-voice"_s, voice.name, u"-t"_s, sentences[pick(random)], u"-o"_s, path};
        // Without a lowHz above 0 the voice keeps its own pitch and no number is drawn, so the
        // same seed then leads to other sentences than it does with a range.
        if (voice.lowHz > 0) {
            // Each sentence at its own pitch within the range (flite's intonation targets).
            const double f0 = pitch(random);
            // The spread is a tenth of the mean: 12 for a mean of 120.
            arguments << u"--setf"_s << u"int_f0_target_mean="_s + QString::number(f0, 'f', 0) << u"--setf"_s
                      << u"int_f0_target_stddev="_s + QString::number(0.1 * f0, 'f', 0);
        }
        run(u"flite"_s, arguments);
        std::vector<float> clip = trimmed(readFile(path));
        QFile::remove(path);
        toSpeechLevel(clip);
        if (!out.empty())
            out.insert(out.end(), std::size_t(pause(random) * rate), 0.0f);
        out.insert(out.end(), clip.begin(), clip.end());
    }
    // Unlike speak(), this does not cut: the turn ends with a whole sentence and usually runs past
    // the length asked for.
    return out;
}

// White or pink noise of the given level (dBFS, rms) over the whole conversation.
void addNoise(Conversation& c, Noise noise, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, 1);
    std::vector<double> n(c.samples.size());
    // Pink through Paul Kellet's filter of white noise.
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (double& x : n) {
        const double w = gauss(random);
        if (noise.pink) {
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            // b6 enters the sum as the sample before left it and is renewed on the next line; the
            // other terms already hold this sample. Changing the order would change the filter.
            x = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
            b6 = w * 0.115926;
        } else {
            x = w;
        }
    }
    double power = 0;
    for (double x : n)
        power += x * x;
    // A dbfs of −40 asks for an rms of 0.01. It is divided by the rms measured above, because the
    // pink filter changes the power of the noise and a fixed factor would miss the level.
    const double gain = std::pow(10.0, noise.dbfs / 20) / std::sqrt(power / double(std::max<std::size_t>(1, n.size())));
    for (std::size_t i = 0; i < n.size(); ++i)
        c.samples[i] += float(n[i] * gain);
}

} // namespace

bool espeakAvailable()
{
    // To be asked before building a conversation, since run() throws where the program is missing.
    return !QStandardPaths::findExecutable(u"espeak-ng"_s).isEmpty();
}

Conversation espeakConversation(double seconds, unsigned seed, const QString& folder)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> length(2, 15), gap(0.3, 1.0);
    // Draws a step of 1 or 2 through the three voices, so the next speaker always differs from the
    // last: from speaker 2 a step of 1 leads to 0.
    std::uniform_int_distribution<int> other(1, int(espeakVoices.size()) - 1);
    Conversation c;
    c.speakers = int(espeakVoices.size());
    int serial = 0, speaker = 0;
    while (c.seconds() < seconds) {
        // Shortens the last turn to what is left, though not below 2 s. With 55 of 60 s filled, a
        // draw of 9 gives 5; with 59.5 filled it gives 2.
        const double want = std::min(length(random), std::max(2.0, seconds - c.seconds()));
        // Each draw a statement of its own: the order a call's arguments are worked out in is the
        // compiler's choice, and the conversation must be the same whichever compiler built it.
        const double pause = gap(random);
        append(c, speak(speaker, want, random, folder, serial), speaker, pause);
        speaker = (speaker + other(random)) % c.speakers;
    }
    // Half a second after the last turn, so that the recording does not stop with the speech. The
    // noise is added afterwards and so covers this tail and the gaps too.
    c.samples.insert(c.samples.end(), std::size_t(0.5 * rate), 0.0f);
    addNoise(c, seed);
    return c;
}

Conversation espeakMonologue(int voice, double seconds, unsigned seed, const QString& folder)
{
    std::mt19937 random(seed);
    Conversation c;
    c.speakers = 1;
    int serial = 0;
    // The turn is labelled 0 whichever voice speaks, because the scoring looks at speaker numbers
    // below c.speakers, which is 1 here.
    append(c, speak(voice, seconds, random, folder, serial), 0, 0.5);
    c.samples.insert(c.samples.end(), std::size_t(0.5 * rate), 0.0f);
    addNoise(c, seed);
    return c;
}

bool fliteAvailable()
{
    return !QStandardPaths::findExecutable(u"flite"_s).isEmpty();
}

Conversation fliteConversation(const QStringList& voices, double seconds, Noise noise, unsigned seed,
                               const QString& folder, bool replies)
{
    // Names alone become voices with the remaining fields at their defaults; the overload below
    // does the work.
    std::vector<FliteVoice> each;
    for (const QString& v : voices)
        each.push_back({v});
    return fliteConversation(each, seconds, noise, seed, folder, replies);
}

Conversation fliteConversation(const std::vector<FliteVoice>& voices, double seconds, Noise noise, unsigned seed,
                               const QString& folder, bool replies)
{
    static const QStringList answers = {u"Yes."_s, u"Right."_s, u"Okay."_s, u"Exactly."_s, u"Sure."_s, u"I see."_s};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> length(3, 10), gap(0.3, 0.8);
    std::uniform_int_distribution<int> pick(0, int(answers.size()) - 1);
    Conversation c;
    // At least one voice is needed: the speaker's number indexes the list and is taken modulo its
    // size.
    c.speakers = int(voices.size());
    int serial = 0, speaker = 0;
    while (c.seconds() < seconds) {
        double pause = gap(random);
        double span = length(random);
        append(c, fliteSpeech(voices[speaker], span, random, folder, serial), speaker, pause);
        // With a single voice this is the speaker again, and the test below then leaves the
        // replies out.
        const int other = (speaker + 1) % c.speakers;
        if (replies && other != speaker) {
            // The other answers briefly, and the speaker goes on.
            const QString path = folder + u"/clip-"_s + QString::number(serial++) + u".wav"_s;
            run(u"flite"_s, {u"-voice"_s, voices[other].name, u"-t"_s, answers[pick(random)], u"-o"_s, path});
            std::vector<float> answer = trimmed(readFile(path));
            QFile::remove(path);
            float peak = 0;
            for (float x : answer)
                peak = std::max(peak, std::abs(x));
            // Answers are scaled by their peak and not by toSpeechLevel(): a peak of 0.6 is halved
            // to 0.3, and a silent clip is left alone.
            for (float& x : answer)
                x *= peak > 0 ? 0.3f / peak : 1.0f;
            append(c, answer, other, gap(random));
            pause = gap(random);
            span = length(random);
            append(c, fliteSpeech(voices[speaker], span, random, folder, serial), speaker, pause);
        }
        // With two voices and replies the turns run 0, 1 briefly, 0, then 1, 0 briefly, 1, so each
        // answer stands between two turns of the other speaker.
        speaker = other;
    }
    c.samples.insert(c.samples.end(), std::size_t(0.5 * rate), 0.0f);
    addNoise(c, noise, seed);
    return c;
}

Conversation spelledConversation(const QString& fliteVoice, double seconds, Noise noise, unsigned seed,
                                 const QString& folder)
{
    const QString letters = u"/usr/share/klettres/en/alpha/"_s;
    std::vector<std::vector<float>> clips;
    // Sorted by name, so that an index drawn from the seed means the same letter on each run.
    for (const QString& name : QDir(letters).entryList({u"*.ogg"_s}, QDir::Files, QDir::Name)) {
        std::vector<float> clip = trimmed(readFile(letters + name));
        if (clip.empty())
            continue;
        toSpeechLevel(clip);
        clips.push_back(std::move(clip));
    }
    // Without letter recordings the result is an empty conversation, not an exception, so the
    // caller has to check for one.
    if (clips.empty())
        return {};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> length(3, 10), gap(0.5, 1.0), between(0.22, 0.38);
    std::uniform_int_distribution<int> pick(0, int(clips.size()) - 1);
    Conversation c;
    c.speakers = 2;
    int serial = 0, speaker = 0;
    while (c.seconds() < seconds) {
        // Declarators are worked out from left to right, so the order of these two draws is fixed,
        // unlike that of a call's arguments.
        const double span = length(random), pause = gap(random);
        std::vector<float> turn;
        if (speaker == 0) {
            // Letter after letter, each pause longer than a breath's bridge: speech a syllable at a time.
            while (double(turn.size()) / rate < span) {
                if (!turn.empty())
                    turn.insert(turn.end(), std::size_t(between(random) * rate), 0.0f);
                const std::vector<float>& clip = clips[std::size_t(pick(random))];
                turn.insert(turn.end(), clip.begin(), clip.end());
            }
        } else {
            // Speaker 1 talks in whole sentences from flite, in contrast to speaker 0, who is made
            // of single letters.
            turn = fliteSpeech({fliteVoice}, span, random, folder, serial);
        }
        append(c, turn, speaker, pause);
        speaker = 1 - speaker;
    }
    c.samples.insert(c.samples.end(), std::size_t(0.5 * rate), 0.0f);
    addNoise(c, noise, seed);
    return c;
}

Conversation fliteSays(const QString& voice, const QString& text, Noise noise, unsigned seed, const QString& folder)
{
    // The file name is fixed, so two calls at the same time need different folders.
    const QString path = folder + u"/says.wav"_s;
    run(u"flite"_s, {u"-voice"_s, voice, u"-t"_s, text, u"-o"_s, path});
    std::vector<float> clip = trimmed(readFile(path));
    QFile::remove(path);
    toSpeechLevel(clip);
    Conversation c;
    c.speakers = 1;
    append(c, clip, 0, 0.5);
    c.samples.insert(c.samples.end(), std::size_t(0.5 * rate), 0.0f);
    addNoise(c, noise, seed);
    return c;
}

Conversation recordedConversation(unsigned seed)
{
    const QString data = u"/usr/share/pocketsphinx/test/data"_s;
    // One folder of utterances a person.
    const std::vector<QStringList> people = {
        QDir(data + u"/librivox"_s).entryList({u"*.wav"_s}, QDir::Files, QDir::Name),
        QDir(data + u"/cards"_s).entryList({u"*.wav"_s}, QDir::Files, QDir::Name),
    };
    // In the same order as people, since one index picks from both.
    const QStringList folders = {u"/librivox/"_s, u"/cards/"_s};
    Conversation c;
    std::vector<std::vector<std::vector<float>>> clips(people.size());
    for (std::size_t p = 0; p < people.size(); ++p) {
        // If either person has no recordings the conversation is empty. This also keeps the modulo
        // by the number of clips below from dividing by zero.
        if (people[p].isEmpty())
            return {};
        for (const QString& name : people[p])
            clips[p].push_back(readFile(data + folders[p] + name));
    }
    c.speakers = int(people.size());
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> gap(0.3, 1.0);
    // Each turn: one or two utterances of its person; the two take turns.
    std::vector<std::size_t> next(people.size());
    // Four rounds of two people give eight turns. The seed decides only the gaps; the utterances
    // come in the order of their names.
    for (int round = 0; round < 4; ++round)
        for (std::size_t p = 0; p < people.size(); ++p) {
            std::vector<float> turn;
            for (int k = 0; k < 2; ++k) {
                // The counter runs on from round to round and wraps: with three clips a person
                // says 0 and 1, then 2 and 0, then 1 and 2.
                const std::vector<float> clip = trimmed(clips[p][next[p]++ % clips[p].size()]);
                if (!turn.empty())
                    turn.insert(turn.end(), std::size_t(0.3 * rate), 0.0f);
                turn.insert(turn.end(), clip.begin(), clip.end());
            }
            append(c, turn, int(p), gap(random));
        }
    // No noise is added here, so the gaps and this tail are exact zeros between real recordings.
    c.samples.insert(c.samples.end(), std::size_t(0.5 * rate), 0.0f);
    return c;
}

namespace {

// The length in seconds of one grid step, by which all the scoring counts time.
constexpr double step = 0.01;

std::vector<int> grid(const std::vector<ReferenceTurn>& turns, std::size_t n)
{
    // −1 stands for nobody. A turn from 1.0 to 1.5 s fills steps 100 to 149, and where turns
    // overlap the later one in the list wins.
    std::vector<int> g(n, -1);
    for (const ReferenceTurn& t : turns)
        for (auto i = std::size_t(std::max(0.0, t.start / step)); i < std::min(n, std::size_t(t.end / step)); ++i)
            g[i] = t.speaker;
    return g;
}

// Who speaks in each step, a bit a speaker: overlapping turns set two.
std::vector<std::uint32_t> speakersAt(const std::vector<ReferenceTurn>& turns, std::size_t n)
{
    // Speakers 0 and 2 at once give 5, and 0 means nobody. The mask keeps the shift within the 32
    // bits, so speakers are told apart only up to number 31.
    std::vector<std::uint32_t> g(n, 0);
    for (const ReferenceTurn& t : turns)
        for (auto i = std::size_t(std::max(0.0, t.start / step)); i < std::min(n, std::size_t(t.end / step)); ++i)
            g[i] |= std::uint32_t(1) << (t.speaker & 31);
    return g;
}

std::vector<int> grid(const std::vector<SpeakerSeparator::Segment>& found, std::size_t n, std::map<QString, int>& ids)
{
    std::vector<int> g(n, -1);
    for (const auto& s : found) {
        // A new name gets the number of names known so far, a known one keeps its own. Numbers
        // thus run from 0 without holes, and the size of ids afterwards is the count of found
        // speakers.
        const int id = ids.try_emplace(s.speaker, int(ids.size())).first->second;
        for (auto i = std::size_t(std::max(0.0, s.start / step)); i < std::min(n, std::size_t(s.end / step)); ++i)
            g[i] = id;
    }
    return g;
}

// The one-to-one mapping of found speakers to reference speakers with the most
// time in common (found speakers are few: a search over all of them).
std::map<int, int> bestMapping(const std::map<std::pair<int, int>, double>& overlap, int found, int reference)
{
    std::map<int, int> best;
    // Below any real time, so the first complete mapping is accepted even at 0. Later ones must be
    // strictly better, and leaving a speaker unmapped is tried first, so one without common time
    // stays unmapped.
    double bestTime = -1;
    std::map<int, int> current;
    std::vector<bool> used(std::size_t(reference), false);
    // Tries every choice for found speaker h, then goes on to h + 1. Taking the largest overlap
    // first would not do: with 5 and 4 s for speaker 0 and 4 and 0 s for speaker 1, it reaches 5
    // in all, while the crossed mapping reaches 8.
    std::function<void(int, double)> walk = [&](int h, double time) {
        if (h == found) {
            if (time > bestTime) {
                bestTime = time;
                best = current;
            }
            return;
        }
        walk(h + 1, time); // left unmapped
        for (int r = 0; r < reference; ++r) {
            if (used[std::size_t(r)])
                continue;
            const auto it = overlap.find({h, r});
            used[std::size_t(r)] = true;
            current[h] = r;
            walk(h + 1, time + (it == overlap.end() ? 0 : it->second));
            // Both marks are undone before the next choice, or a reference speaker would stay
            // taken in branches that never chose it.
            current.erase(h);
            used[std::size_t(r)] = false;
        }
    };
    walk(0, 0);
    return best;
}

} // namespace

// Finds the pairing of found and reference speakers that shares the most time, then sorts each
// scored step into missed, false alarm, confused or right. Brief replies are counted separately,
// by a vote over the steps of each.
ErrorRates errorRates(const Conversation& reference, const std::vector<SpeakerSeparator::Segment>& found, double collar)
{
    const auto n = std::size_t(reference.seconds() / step) + 1;
    const std::vector<std::uint32_t> ref = speakersAt(reference.turns, n);
    std::map<QString, int> ids;
    const std::vector<int> hyp = grid(found, n, ids);
    // Steps within the collar of a turn's edge are left out, since the exact edge is a matter of
    // taste: with a collar of 0.25 an edge at 2 s takes out 1.75 to 2.25. A collar of 0 leaves out
    // nothing.
    std::vector<bool> scored(n, true);
    for (const ReferenceTurn& t : reference.turns)
        for (const double edge : {t.start, t.end})
            for (auto i = std::size_t(std::max(0.0, (edge - collar) / step));
                 i < std::min(n, std::size_t((edge + collar) / step)); ++i)
                scored[i] = false;
    std::map<std::pair<int, int>, double> overlap;
    for (std::size_t i = 0; i < n; ++i)
        if (scored[i] && ref[i] != 0 && hyp[i] >= 0)
            for (int r = 0; r < reference.speakers; ++r)
                if (ref[i] & (std::uint32_t(1) << r))
                    overlap[{hyp[i], r}] += step;
    // More found speakers than the search can walk would be a failure anyway.
    const int foundCount = std::min(int(ids.size()), 8);
    // Found speakers numbered 8 and up get no partner, so their time over reference speech counts
    // as confusion.
    const std::map<int, int> mapping = bestMapping(overlap, foundCount, reference.speakers);
    ErrorRates r;
    // A step where two speak is right when either is found.
    for (std::size_t i = 0; i < n; ++i) {
        if (!scored[i])
            continue;
        // Counts steps with reference speech, once even when two speak. False alarms lie outside
        // this time, so their rate can exceed 1.
        if (ref[i] != 0)
            r.scored += step;
        if (ref[i] != 0 && hyp[i] < 0)
            r.missed += step;
        else if (ref[i] == 0 && hyp[i] >= 0)
            r.falseAlarm += step;
        else if (ref[i] != 0) {
            const auto it = mapping.find(hyp[i]);
            if (it == mapping.end() || !(ref[i] & (std::uint32_t(1) << it->second)))
                r.confusion += step;
        }
    }
    std::vector<ReferenceTurn> turns = reference.turns;
    // The neighbours looked at below must be neighbours in time, whatever order the reference
    // lists its turns in.
    std::sort(turns.begin(), turns.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    // The first and last turn lack a neighbour and cannot be replies. Writing t + 1 < size()
    // avoids size() - 1, which would wrap around for an empty list.
    for (std::size_t t = 1; t + 1 < turns.size(); ++t) {
        const ReferenceTurn& turn = turns[t];
        if (turn.end - turn.start >= 1.5 || turns[t - 1].speaker == turn.speaker ||
            turns[t + 1].speaker == turn.speaker)
            continue;
        ++r.replies;
        std::map<int, int> votes;
        // The collar is ignored here: with 0.25 s at both edges a reply of 0.4 s would have no
        // scored step left to vote.
        for (auto i = std::size_t(turn.start / step); i < std::min(n, std::size_t(turn.end / step)); ++i) {
            const auto it = hyp[i] >= 0 ? mapping.find(hyp[i]) : mapping.end();
            ++votes[it == mapping.end() ? -1 : it->second];
        }
        // Nobody or an unmapped speaker votes as −1. On a tie the first entry wins, and the map is
        // sorted by number, so a tie between −1 and the right speaker counts as not heard.
        const auto most = std::max_element(votes.begin(), votes.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        if (most != votes.end() && most->first == turn.speaker)
            ++r.repliesHeard;
    }
    // Turns the times into shares of the reference speech; scored itself stays in seconds. Without
    // any such speech the false alarm time is left in seconds too.
    if (r.scored > 0) {
        r.missed /= r.scored;
        r.falseAlarm /= r.scored;
        r.confusion /= r.scored;
    }
    return r;
}

// For each reference speaker takes the largest share of their time that went to one found speaker,
// and returns the smallest of these. Someone heard for 6 s as one voice, 3 s as another and 1 s
// not at all gets 0.6. It does not notice speakers being merged: one label over everything gives
// 1.
double worstPurity(const Conversation& reference, const std::vector<SpeakerSeparator::Segment>& found)
{
    const auto n = std::size_t(reference.seconds() / step) + 1;
    const std::vector<int> ref = grid(reference.turns, n);
    std::map<QString, int> ids;
    const std::vector<int> hyp = grid(found, n, ids);
    double worst = 1;
    for (int speaker = 0; speaker < reference.speakers; ++speaker) {
        std::map<int, double> heard;
        double total = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (ref[i] == speaker) {
                total += step;
                if (hyp[i] >= 0)
                    heard[hyp[i]] += step;
            }
        double most = 0;
        for (const auto& [id, time] : heard)
            most = std::max(most, time);
        // A reference speaker without any time counts as 0 and so decides the result.
        worst = std::min(worst, total > 0 ? most / total : 0.0);
    }
    return worst;
}

bool writeWav(const Conversation& talk, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The bytes go out as they lie in memory, which matches WAV's little-endian order on
    // little-endian machines.
    const auto put32 = [&](quint32 v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](quint16 v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = quint32(talk.samples.size() * 2);
    file.write("RIFF");
    // The size leaves out the first 8 bytes of the file, so 36 of the 44 header bytes remain. One
    // second of sound has 32000 data bytes and gives 32036.
    put32(36 + bytes);
    file.write("WAVEfmt ");
    put32(16);
    // Format 1 is plain PCM, followed by one channel, the sample rate, bytes a second, bytes a
    // sample frame and bits a sample.
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    file.write("data");
    put32(bytes);
    std::vector<qint16> pcm(talk.samples.size());
    // Noise and gain can push a sample past full scale, and 1.0 itself becomes 32768, one more
    // than fits, so the value is clamped before the conversion.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = qint16(std::clamp(talk.samples[i] * 32768.0f, -32768.0f, 32767.0f));
    return file.write(reinterpret_cast<const char*>(pcm.data()), qint64(bytes)) == qint64(bytes);
}
