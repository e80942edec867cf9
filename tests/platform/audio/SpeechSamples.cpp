/*
 * Makes spoken test sound with external programs and finds it again in a recording. makeSpeech()
 * goes from text to a voice file, to a padded 16 kHz WAV file and to raw samples, each step run to
 * its end by run(), which throws on failure. bestMatch() correlates two sample vectors by way of
 * fft() and scales each place by its loudness, so a quieter copy scores as high as a loud one.
 */
#include "platform/audio/SpeechSamples.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstring>
#include <complex>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// An empty environment means the program inherits this process's. A program that cannot start,
// takes over 30 s, crashes or exits with a non-zero code ends in an exception carrying its error
// output.
void run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + u" failed: "_s + QString::fromUtf8(process.readAllStandardError())).toStdString());
}

using Complex = std::complex<double>;

// In-place radix-2 transform; the size must be a power of two. Only the inverse divides by n, so
// forward and then inverse gives the input back.
void fft(std::vector<Complex>& a, bool inverse)
{
    const size_t n = a.size();
    // Puts the elements in bit-reversed order, with j counting in reversed bits. For n = 8, i = 1
    // gives j = 4 and swaps the two; at i = 4, j is 1 and i < j keeps them from being swapped
    // back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into ones of length len, with w turning by one step for
    // each k.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * M_PI / double(len) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k];
                const Complex v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse) {
        for (Complex& x : a)
            x /= double(n);
    }
}

}  // namespace

bool speechToolsAvailable()
{
    return !QStandardPaths::findExecutable(u"espeak-ng"_s).isEmpty() && !QStandardPaths::findExecutable(u"sox"_s).isEmpty();
}

Speech makeSpeech(const QString& folder, const QString& name, const QString& text)
{
    const QString spoken = folder + u'/' + name + u"-voice.wav"_s;
    Speech speech;
    speech.wav = folder + u'/' + name + u".wav"_s;
    const QString raw = folder + u'/' + name + u".raw"_s;
    // Away from any sound server: espeak-ng opens its audio output even when it writes a file, and
    // what it then writes differs from run to run.
    QProcessEnvironment away = QProcessEnvironment::systemEnvironment();
    away.insert(u"PULSE_SERVER"_s, u"unix:/nonexistent/orlatch-no-server"_s);
    run(u"espeak-ng"_s, {u"-v"_s, u"en-us+f2"_s, u"-w"_s, spoken, text}, away);
    // A little silence before and after, as a player starts and ends; no dither
    // noise in that silence.
    run(u"sox"_s, {u"-D"_s, spoken, u"-r"_s, u"16000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s, speech.wav, u"pad"_s,
                   QString::number(Speech::lead), u"0.2"_s});
    // Without a header, the file can be copied straight into the samples.
    run(u"sox"_s, {speech.wav, u"-t"_s, u"raw"_s, u"-e"_s, u"signed-integer"_s, u"-b"_s, u"16"_s, raw});
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no speech samples");
    const QByteArray bytes = file.readAll();
    speech.samples.resize(size_t(bytes.size() / 2));
    std::memcpy(speech.samples.data(), bytes.constData(), speech.samples.size() * 2);
    return speech;
}

// Maps to -1 up to just under 1: -32768 becomes -1 and 16384 becomes 0.5.
std::vector<float> toFloat(const std::vector<qint16>& samples)
{
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = float(samples[i]) / 32768.0f;
    return out;
}

// An empty needle, or one longer than the haystack, gives score 0 and offset -1. With haystack {0,
// 3, 4} and needle {3, 4}, offset 0 scores 12 / sqrt(9 * 25) = 0.8 and offset 1 scores 25 /
// sqrt(25 * 25) = 1, so the result is {1, 1}.
Match bestMatch(const std::vector<float>& haystack, const std::vector<float>& needle)
{
    Match best;
    const size_t h = haystack.size();
    const size_t m = needle.size();
    if (m == 0 || h < m)
        return best;
    // Zero padding to at least h + m keeps the circular result from wrapping round, and fft()
    // needs the power of two.
    size_t n = 1;
    while (n < h + m)
        n <<= 1;
    std::vector<Complex> a(n), b(n);
    for (size_t i = 0; i < h; ++i)
        a[i] = haystack[i];
    for (size_t i = 0; i < m; ++i)
        b[i] = needle[i];
    fft(a, false);
    fft(b, false);
    // The conjugate makes this a correlation and not a convolution: after the inverse, a[lag] is
    // the sum of haystack[lag + i] * needle[i].
    for (size_t i = 0; i < n; ++i)
        a[i] *= std::conj(b[i]);
    fft(a, true);

    double needleEnergy = 0;
    for (const float x : needle)
        needleEnergy += double(x) * x;
    // prefix[i] is the energy of the first i samples, so any window's energy is one subtraction:
    // {0, 3, 4} gives {0, 0, 9, 25}.
    std::vector<double> prefix(h + 1, 0.0);
    for (size_t i = 0; i < h; ++i)
        prefix[i + 1] = prefix[i] + double(haystack[i]) * haystack[i];
    for (size_t lag = 0; lag + m <= h; ++lag) {
        const double energy = prefix[lag + m] - prefix[lag];
        // A silent window has no energy to divide by and cannot match.
        if (energy <= 0 || needleEnergy <= 0)
            continue;
        const double score = a[lag].real() / std::sqrt(energy * needleEnergy);
        // Strictly greater, so the earliest of equal scores wins, and if no score is above 0 the
        // offset stays -1.
        if (score > best.score)
            best = {score, qint64(lag)};
    }
    return best;
}

Match bestMatch(const std::vector<qint16>& haystack, const std::vector<qint16>& needle)
{
    return bestMatch(toFloat(haystack), toFloat(needle));
}
