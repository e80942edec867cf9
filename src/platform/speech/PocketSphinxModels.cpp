/*
 * Finds the model for a locale, checks that its files are on disk and loads them into a decoder
 * owned by a move-only handle. The locale is normalised and matched against the catalogue, and the
 * entry found is what acquire() loads. Errors the library reports on the way are gathered in a
 * string of the loading thread, which becomes the text of the exception if loading fails.
 */
#include "platform/speech/PocketSphinxModels.h"

#include "platform/speech/SpeechError.h"

#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

using namespace Qt::StringLiterals;

QString PocketSphinxModel::path(const QString& root, const QString& file) const
{
    return root + u'/' + folder + u'/' + file;
}

bool PocketSphinxModel::isInstalled(const QString& root) const
{
    // All three must be present, with the mdef file standing for the whole acoustic folder, so a
    // partly removed package counts as not installed.
    return QFileInfo(path(root, acoustic) + u"/mdef"_s).isFile() && QFileInfo(path(root, languageModel)).isFile()
           && QFileInfo(path(root, dictionary)).isFile();
}

namespace PocketSphinxModels {

namespace {

// The library prints every step of loading; only its errors are of use, and
// those belong to the load that caused them.
thread_local std::string lastError;

void keepErrors(void*, err_lvl_t level, const char* format, ...)
{
    // Levels rise with severity, so this drops everything below an error.
    if (level < ERR_ERROR)
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Appended, since one failed load may report several errors; each is cut at 511 characters by
    // the buffer.
    lastError += buffer;
}

void quietLibrary()
{
    static std::once_flag once;
    // A second thread loading at the same time waits here until the callback is set.
    std::call_once(once, [] { err_set_callback(keepErrors, nullptr); });
}

// The stock search with fewer models per frame, which costs a third less time
// at the same words. The second, flat pass stays: without it fourteen passages
// of many voices lost one word in fifteen more than the stock decoder, most of
// them in noise (bench/README.md, "Words beside the stock decoder").
const char* const searchArguments[] = {"-maxhmmpf", "5000"};

}  // namespace

const std::vector<PocketSphinxModel>& catalogue()
{
    // forLocale() hands out pointers into this vector, so it must stay static and unchanged after
    // it is built.
    static const std::vector<PocketSphinxModel> models = {
        {u"en-US"_s, u"pocketsphinx-en-us"_s, u"en-us"_s, u"en-us"_s, u"en-us.lm.bin"_s, u"cmudict-en-us.dict"_s},
    };
    return models;
}

// The match is exact, with no fallback to the language: "en-GB" gives null although "en-US" is
// listed.
const PocketSphinxModel* forLocale(const QString& locale)
{
    const QString id = normalised(locale);
    for (const PocketSphinxModel& m : catalogue())
        if (m.locale == id)
            return &m;
    return nullptr;
}

// Lowers the first part and raises later parts of two characters, leaving others as they are:
// "EN_us" becomes "en-US", "zh_hans_cn" becomes "zh-hans-CN".
QString normalised(const QString& locale)
{
    QStringList parts = QString(locale).replace(u'_', u'-').split(u'-');
    if (parts.isEmpty())
        return {};
    parts[0] = parts[0].toLower();
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i].size() == 2)
            parts[i] = parts[i].toUpper();
    return parts.join(u'-');
}

QString systemRoot() { return QStringLiteral(ORLATCH_POCKETSPHINX_MODELDIR); }

Decoder Decoder::acquire(const QString& root, const PocketSphinxModel& model)
{
    if (!model.isInstalled(root))
        throw SpeechError(SpeechError::Case::packageMissing, model.package);

    quietLibrary();
    // Errors left from an earlier load on this thread would otherwise be given as the reason for
    // this one.
    lastError.clear();
    // argv points into these three arrays, so they must be named variables that outlive the parse,
    // not temporaries.
    const QByteArray hmm = QFileInfo(model.path(root, model.acoustic)).absoluteFilePath().toLocal8Bit();
    const QByteArray lm = QFileInfo(model.path(root, model.languageModel)).absoluteFilePath().toLocal8Bit();
    const QByteArray dict = QFileInfo(model.path(root, model.dictionary)).absoluteFilePath().toLocal8Bit();
    std::vector<char*> argv = {const_cast<char*>("-hmm"), const_cast<char*>(hmm.constData()),
                               const_cast<char*>("-lm"), const_cast<char*>(lm.constData()),
                               const_cast<char*>("-dict"), const_cast<char*>(dict.constData())};
    for (const char* a : searchArguments)
        argv.push_back(const_cast<char*>(a));
    // The final TRUE makes parsing strict: an option the library does not know fails the load
    // instead of being skipped.
    cmd_ln_t* config = cmd_ln_parse_r(nullptr, ps_args(), int32(argv.size()), argv.data(), TRUE);
    if (!config)
        throw SpeechError(SpeechError::Case::modelUnreadable, QString::fromStdString(lastError).trimmed());
    ps_decoder_t* decoder = ps_init(config);
    // Released before the null check, so a failed ps_init() does not leak it.
    cmd_ln_free_r(config);  // the decoder holds its own reference
    if (!decoder) {
        const QString reason = QString::fromStdString(lastError).trimmed();
        throw SpeechError(SpeechError::Case::modelUnreadable,
                          reason.isEmpty() ? model.path(root, model.acoustic) : reason);
    }
    // The analyzer divides frame numbers by this rate to get seconds: at 100, frame 250 is 2.5 s.
    // The constructor replaces zero or less by 100, which keeps that division valid.
    return Decoder(decoder, int(cmd_ln_int32_r(ps_get_config(decoder), "-frate")));
}

Decoder::Decoder(ps_decoder_s* decoder, int frameRate) : decoder_(decoder), frameRate_(frameRate > 0 ? frameRate : 100) {}

Decoder::~Decoder()
{
    if (decoder_)
        ps_free(decoder_);
}

// The source is left null, so its destructor frees nothing and the decoder has one owner.
Decoder::Decoder(Decoder&& other) noexcept
    : decoder_(std::exchange(other.decoder_, nullptr)), frameRate_(other.frameRate_)
{
}

Decoder& Decoder::operator=(Decoder&& other) noexcept
{
    // Without this test, self-assignment would free the decoder and then keep the dangling
    // pointer. Assigning an empty Decoder frees the current one, which is how the analyzer's
    // worker lets go of it.
    if (this != &other) {
        if (decoder_)
            ps_free(decoder_);
        decoder_ = std::exchange(other.decoder_, nullptr);
        frameRate_ = other.frameRate_;
    }
    return *this;
}

}  // namespace PocketSphinxModels
