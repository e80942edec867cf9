/*
 * Translates text through resident Apertium pipelines and works out which language pairs are
 * installed or could be. A session looks up the pair's process object in the translator's table
 * and hands it one text at a time; that object escapes the text, writes it to the pipeline and
 * collects output until the closing NUL. Sessions of the same mode share one process object, so
 * their texts queue behind each other. Much of this runs in coroutines that may resume after an
 * object is gone, which is why QPointers are tested again after a suspension.
 */
#include "platform/translate/ApertiumTranslator.h"

#include "core/AppLog.h"
#include "platform/desktop/PackageInstaller.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Language identifier → Apertium's code, for the languages Debian has pairs of.
const QHash<QString, QString>& codes()
{
    // Keys are lower-case base subtags, as code() looks them up. The values must be spelled as in
    // the keys of packages(), and they also form mode file names.
    static const QHash<QString, QString> table = {
        {u"en"_s, u"eng"_s}, {u"es"_s, u"spa"_s}, {u"fr"_s, u"fra"_s}, {u"pt"_s, u"por"_s}, {u"it"_s, u"ita"_s},
        {u"ru"_s, u"rus"_s}, {u"uk"_s, u"ukr"_s}, {u"ca"_s, u"cat"_s}, {u"gl"_s, u"glg"_s}, {u"nl"_s, u"nld"_s},
        {u"af"_s, u"afr"_s}, {u"hi"_s, u"hin"_s}, {u"ur"_s, u"urd"_s}, {u"id"_s, u"ind"_s}, {u"ms"_s, u"zlm"_s},
        {u"ro"_s, u"ron"_s}, {u"eu"_s, u"eus"_s}, {u"is"_s, u"isl"_s}, {u"sv"_s, u"swe"_s}, {u"da"_s, u"dan"_s},
        {u"nb"_s, u"nob"_s}, {u"mk"_s, u"mkd"_s}, {u"bg"_s, u"bul"_s}, {u"oc"_s, u"oci"_s}, {u"eo"_s, u"epo"_s}};
    return table;
}

// Debian 12's pair packages, by the two codes in either order.
const QHash<QString, QString>& packages()
{
    // Each pair is stored in one order only, so lookups have to try both. The package name can't
    // be built from the key: eng-glg comes from apertium-en-gl.
    static const QHash<QString, QString> table = {
        {u"eng-spa"_s, u"apertium-eng-spa"_s}, {u"eng-cat"_s, u"apertium-eng-cat"_s},
        {u"eng-glg"_s, u"apertium-en-gl"_s},   {u"epo-eng"_s, u"apertium-eo-en"_s},
        {u"eus-eng"_s, u"apertium-eu-en"_s},   {u"isl-eng"_s, u"apertium-isl-eng"_s},
        {u"mkd-eng"_s, u"apertium-mkd-eng"_s}, {u"fra-spa"_s, u"apertium-fr-es"_s},
        {u"fra-cat"_s, u"apertium-fra-cat"_s}, {u"spa-por"_s, u"apertium-es-pt"_s},
        {u"spa-ita"_s, u"apertium-spa-ita"_s}, {u"spa-cat"_s, u"apertium-spa-cat"_s},
        {u"spa-glg"_s, u"apertium-es-gl"_s},   {u"spa-ron"_s, u"apertium-es-ro"_s},
        {u"por-cat"_s, u"apertium-por-cat"_s}, {u"cat-ita"_s, u"apertium-cat-ita"_s},
        {u"rus-ukr"_s, u"apertium-rus-ukr"_s}, {u"afr-nld"_s, u"apertium-afr-nld"_s},
        {u"urd-hin"_s, u"apertium-urd-hin"_s}, {u"ind-zlm"_s, u"apertium-ind-zlm"_s},
        {u"isl-swe"_s, u"apertium-isl-swe"_s}, {u"swe-dan"_s, u"apertium-swe-dan"_s},
        {u"mkd-bul"_s, u"apertium-mkd-bul"_s}, {u"oci-fra"_s, u"apertium-oci-fra"_s}};
    return table;
}

}  // namespace

// One resident pipeline of a pair. Texts go in one at a time, each ended by a
// NUL; the pipeline flushes its answer with a NUL of its own.
class ApertiumProcess : public QObject {
    Q_OBJECT

public:
    ApertiumProcess(QString mode, QObject* parent)
        : QObject(parent)
        , mode_(std::move(mode))
    {
    }
    // Signals are cut before the kill, because the end of the process would otherwise emit
    // progressed from an object being torn down. The wait blocks for up to one second.
    ~ApertiumProcess() override
    {
        if (process_) {
            process_->disconnect(this);
            process_->kill();
            process_->waitForFinished(1000);
        }
    }

    // Runs one text through the pipeline and throws TranslationError on a failed start, an early
    // exit or a timeout. Callers may overlap: busy_ lets one exchange run at a time, since answers
    // carry no mark of the request they belong to.
    QCoro::Task<QString> translate(QString text)
    {
        QPointer<ApertiumProcess> self(this);
        // A loop, not a single wait: several callers can be woken by the same freed signal, and
        // those that find busy_ taken again go back to waiting.
        while (self && self->busy_)
            co_await qCoro(self.data(), &ApertiumProcess::freed);
        if (!self)
            throw TranslationError(Translator::tr("翻译程序已经退出"));
        busy_ = true;
        // Gives the pipeline back on return and on throw alike. busy_ is cleared before the
        // signal, so a woken waiter finds it false.
        struct Free {
            QPointer<ApertiumProcess> p;
            ~Free()
            {
                if (p) {
                    p->busy_ = false;
                    emit p->freed();
                }
            }
        } free{self};
        co_await self->ensureStarted();
        // ensureStarted() reports no failure itself; the state of the process is the only sign of
        // one.
        if (!self || !self->process_ || self->process_->state() != QProcess::Running)
            throw TranslationError(Translator::tr("翻译程序没能启动"));
        // Part of an answer may remain from a pipeline that stopped midway, and must not become
        // the start of this one.
        self->buffer_.clear();
        // The text's own line breaks stay; the closing one lets the last word through.
        self->process_->write(ApertiumTranslator::escaped(text).toUtf8() + "\n" + QByteArray(1, '\0'));
        // The 30 seconds cover the whole answer and are not extended when part of it arrives.
        QTimer deadline;
        deadline.setSingleShot(true);
        bool late = false;
        QObject::connect(&deadline, &QTimer::timeout, self.data(), [&] {
            late = true;
            emit self->progressed();
        });
        deadline.start(30s);
        // progressed stands for new output, the end of the process or the deadline, so each
        // wake-up tests for all of them. The buffer is looked at first: a complete answer is used
        // even if the deadline has passed.
        while (self && !self->buffer_.contains('\0')) {
            if (late || !self->process_ || self->process_->state() != QProcess::Running)
                break;
            co_await qCoro(self.data(), &ApertiumProcess::progressed);
        }
        if (!self || !self->buffer_.contains('\0')) {
            if (self && self->process_)
                self->process_->kill();  // a stuck pipeline is started afresh next time
            throw TranslationError(Translator::tr("翻译程序没有回答"));
        }
        // With "Hola", a line break and a NUL in the buffer, end is 5; the first five bytes are
        // taken and the line break added on writing is then cut off.
        const qsizetype end = self->buffer_.indexOf('\0');
        QString out = QString::fromUtf8(self->buffer_.left(end));
        self->buffer_.remove(0, end + 1);
        if (out.endsWith(u'\n'))
            out.chop(1);
        co_return ApertiumTranslator::unescaped(out);
    }

signals:
    void progressed();
    void freed();

private:
    // Leaves a running pipeline alone, otherwise asks Apertium for the mode's command line and
    // starts it under bash. Every failure just returns, and translate() then sees that nothing is
    // running.
    QCoro::Task<> ensureStarted()
    {
        if (process_ && process_->state() == QProcess::Running)
            co_return;
        if (process_)
            process_->deleteLater();
        QPointer<ApertiumProcess> self(this);
        // The mode file's own pipeline with every stage in null-flush mode.
        QProcess lister;
        lister.start(u"apertium-wblank-mode"_s, {u"-z"_s, mode_});
        co_await qCoro(&lister).waitForFinished(10s);
        if (!self)
            co_return;
        const QString pipeline = QString::fromUtf8(lister.readAllStandardOutput()).trimmed();
        // Without a command bash would have nothing to run, so no process is created and the next
        // translate() tries again.
        if (lister.exitCode() != 0 || pipeline.isEmpty()) {
            AppLog::error(u"apertium pipeline of "_s + mode_ + u" could not be read"_s);
            co_return;
        }
        process_ = new QProcess(this);
        // An answer can arrive in several pieces, so they are gathered here and translate()
        // searches the whole buffer for the NUL.
        connect(process_, &QProcess::readyReadStandardOutput, this, [this] {
            buffer_ += process_->readAllStandardOutput();
            emit progressed();
        });
        connect(process_, &QProcess::finished, this, [this] { emit progressed(); });
        // Standard output must hold nothing but answers; error messages mixed in would end up in
        // the translation.
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        process_->setStandardErrorFile(QProcess::nullDevice());
        // $1 is the generator's option (-n: no marks on unknown words), $2 the tagger's.
        process_->start(u"bash"_s, {u"-c"_s, pipeline, u"apertium"_s, u"-n"_s, QString()});
        co_await qCoro(process_.data()).waitForStarted(10s);
    }

    QString mode_;
    // A QPointer, since a stopped process is removed with deleteLater() and the pointer must turn
    // null when that happens.
    QPointer<QProcess> process_;
    QByteArray buffer_;
    // True from the moment a translate() claims the pipeline until its Free guard runs.
    bool busy_ = false;
};

// Holds no process of its own: it asks the owner for one at each request, and the owner may be
// destroyed before the session is.
class ApertiumSession : public TranslationSession {
public:
    ApertiumSession(ApertiumTranslator& owner, QString mode)
        : owner_(&owner)
        , mode_(std::move(mode))
    {
    }

    // Works through the requests in order, one at a time. The first failure throws out of the
    // loop, and the responses gathered so far are lost with it.
    QCoro::Task<std::vector<TranslationResponse>> translations(std::vector<TranslationRequest> requests) override
    {
        std::vector<TranslationResponse> out;
        for (const TranslationRequest& r : requests) {
            // Tested at each turn, because the owner can disappear while the previous text is
            // being awaited.
            if (!owner_)
                throw TranslationError(Translator::tr("翻译程序已经退出"));
            QPointer<ApertiumProcess> process = owner_->process(mode_);
            // GCC 12 mishandles co_await inside a braced initialiser: awaited on its own line.
            QString translated = co_await process->translate(r.sourceText);
            out.push_back({r.clientIdentifier, std::move(translated)});
        }
        co_return out;
    }

private:
    QPointer<ApertiumTranslator> owner_;
    QString mode_;
};

// The base class is initialised first, so text is still whole when its UTF-8 copy for what() is
// made; only then is it moved into text_.
TranslationError::TranslationError(QString text)
    : std::runtime_error(text.toStdString())
    , text_(std::move(text))
{
}

ApertiumTranslator::ApertiumTranslator(QString modesDir, QObject* parent)
    : QObject(parent)
    , modesDir_(std::move(modesDir))
{
}

ApertiumTranslator::~ApertiumTranslator() = default;

// Only the first subtag counts, in any case: "pt-BR" gives "por". Unknown languages and all
// Chinese identifiers give none.
std::optional<QString> ApertiumTranslator::code(const QString& identifier)
{
    if (identifier.startsWith(u"zh"_s))
        return std::nullopt;
    const QString base = identifier.section(u'-', 0, 0, QString::SectionSkipEmpty).toLower();
    // The table has "nb" but no "no", so the plain form is given the same code here.
    if (base == u"no"_s)
        return u"nob"_s;
    const auto it = codes().constFind(base);
    if (it == codes().cend())
        return std::nullopt;
    return *it;
}

// Looks on disk at each call, so a pair installed a moment ago is found. Direction matters: a file
// for es to en does not serve en to es.
std::optional<QString> ApertiumTranslator::modeFile(const QString& source, const QString& target) const
{
    const auto a = code(source);
    const auto b = code(target);
    // Variants of one language share a code and are no pair: "pt-BR" and "pt-PT" are both "por".
    if (!a || !b || *a == *b)
        return std::nullopt;
    // Some modes are named by two-letter codes. For "en-US" to "es" the names tried are
    // eng-spa.mode, then en-es.mode.
    const QString two = source.section(u'-', 0, 0).toLower() + u'-' + target.section(u'-', 0, 0).toLower();
    for (const QString& name : {*a + u'-' + *b, two}) {
        const QString path = modesDir_ + u'/' + name + u".mode"_s;
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> ApertiumTranslator::package(const QString& source, const QString& target)
{
    const auto a = code(source);
    const auto b = code(target);
    if (!a || !b || *a == *b)
        return std::nullopt;
    // A package is listed under one order: for es to en, "spa-eng" misses and "eng-spa" is found
    // below.
    if (const auto it = packages().constFind(*a + u'-' + *b); it != packages().cend())
        return *it;
    if (const auto it = packages().constFind(*b + u'-' + *a); it != packages().cend())
        return *it;
    return std::nullopt;
}

// The mode file outranks the package table, so a pair installed by other means counts as installed
// even when no package is listed for it.
LanguageStatus ApertiumTranslator::statusNow(const QString& source, const QString& target) const
{
    if (modeFile(source, target))
        return LanguageStatus::installed;
    return package(source, target) ? LanguageStatus::supported : LanguageStatus::unsupported;
}

QCoro::Task<LanguageStatus> ApertiumTranslator::status(QString source, QString target)
{
    co_return statusNow(source, target);
}

// Opening a session starts nothing; the pipeline comes up with the first text.
std::shared_ptr<TranslationSession> ApertiumTranslator::session(const QString& source, const QString& target)
{
    const auto mode = modeFile(source, target);
    if (!mode)
        return nullptr;
    return std::make_shared<ApertiumSession>(*this, *mode);
}

// The new object is a child of this translator, which deletes it. The table only observes, so an
// entry whose object is gone reads as null and is filled again.
ApertiumProcess* ApertiumTranslator::process(const QString& mode)
{
    QPointer<ApertiumProcess>& slot = processes_[mode];
    if (!slot)
        slot = new ApertiumProcess(mode, this);
    return slot;
}

QString ApertiumTranslator::installText(const QString& package)
{
    return Translator::tr("要先装上语言包：在终端里运行 sudo apt install %1").arg(package);
}

// Returns only once the mode file is there. Any other end is an exception whose text tells the
// user what to do.
QCoro::Task<> ApertiumTranslator::prepareTranslation(QString source, QString target)
{
    if (modeFile(source, target))
        co_return;
    const auto pack = package(source, target);
    if (!pack)
        throw TranslationError(Translator::tr("这台电脑上的翻译不支持这两种语言"));
    // PackageKit's session interface asks the user and installs; without it the user runs apt.
    auto installing = PackageInstaller::install(QDBusConnection::sessionBus(), {*pack});
    const PackageInstaller::Result result = co_await std::move(installing);
    if (result.outcome == PackageInstaller::Outcome::failed)
        AppLog::error(u"language pack install "_s + *pack + u": "_s + result.error);
    if (result.outcome != PackageInstaller::Outcome::installed)
        throw TranslationError(installText(*pack));
    // The mode file has the last word even after a successful install, since package() matches a
    // pair in either order and the package may lack this direction.
    if (!modeFile(source, target))
        throw TranslationError(installText(*pack));
}

// Lists a language if it can be the source of at least one installed or installable pair. The 25
// entries make at most 600 status checks, each of which may look at the disk.
QStringList ApertiumTranslator::supportedLanguages()
{
    QStringList out;
    for (auto it = codes().cbegin(); it != codes().cend(); ++it)
        for (auto other = codes().cbegin(); other != codes().cend(); ++other)
            if (it != other && statusNow(it.key(), other.key()) != LanguageStatus::unsupported) {
                out.append(it.key());
                break;
            }
    // QHash has no stable order, so the list is sorted to come out the same each time.
    out.sort();
    return out;
}

// Puts a backslash before each character the stream format reserves, the backslash included, so
// that unescaped() can restore the text: "a/b [c]" becomes "a\/b \[c\]".
QString ApertiumTranslator::escaped(const QString& text)
{
    static const QString reserved = u"\\[]^$/@<>{}*#"_s;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\0')
            continue;  // NUL ends a request
        if (reserved.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

// Drops each backslash and takes the character after it as it stands, so a doubled one yields one.
// A backslash at the very end has nothing to escape and is kept.
QString ApertiumTranslator::unescaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

#include "ApertiumTranslator.moc"
