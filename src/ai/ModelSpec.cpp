#include "ai/ModelSpec.h"

#include "ai/LocalAIPlan.h"
#include "core/AppPaths.h"

#include <QFileInfo>
#include <QHostAddress>

#include <algorithm>

using namespace Qt::StringLiterals;

const ModelSpec& ModelSpec::chat()
{
    static const ModelSpec spec{
        Kind::chat,
        u"Models/LLM"_s,
        u"Qwen3.5-4B-Q4_K_M.gguf"_s,
        LocalAIPlan::chatModelBytes,
        {},  // read from the hub before each download; without it nothing is downloaded
        {QUrl(u"https://huggingface.co/Qwen/Qwen3.5-4B-GGUF/resolve/main/Qwen3.5-4B-Q4_K_M.gguf"_s)},
        u"local AI"_s,
    };
    return spec;
}

const ModelSpec& ModelSpec::embedding()
{
    static const ModelSpec spec{
        Kind::embedding,
        u"Models/Embedding"_s,
        u"Qwen3-Embedding-0.6B-Q8_0.gguf"_s,
        639'150'592,
        {},  // read from the hub before each download; without it nothing is downloaded
        {QUrl(u"https://huggingface.co/Qwen/Qwen3-Embedding-0.6B-GGUF/resolve/main/Qwen3-Embedding-0.6B-Q8_0.gguf"_s)},
        u"search model"_s,
    };
    return spec;
}

QString ModelSpec::folder() const { return AppPaths::defaultRoot() + u'/' + folderPath; }
QString ModelSpec::modelFile() const { return folder() + u'/' + fileName; }
QString ModelSpec::partialFile() const { return modelFile() + u".part"_s; }
QString ModelSpec::pidFile() const { return folder() + u"/server.pid"_s; }

QString ModelSpec::serverLogName() const
{
    return kind == Kind::chat ? u"local-ai-server.log"_s : u"search-server.log"_s;
}

bool ModelSpec::isInstalled() const
{
    const QFileInfo info(modelFile());
    return info.isFile() && info.size() == fileBytes;
}

bool ModelSpec::vouchesFor(const QUrl& source, const QUrl& answer)
{
    if (!source.isValid() || !answer.isValid() || source.host().isEmpty())
        return false;
    const QString scheme = source.scheme().toLower();
    if (answer.scheme().toLower() != scheme || answer.host().compare(source.host(), Qt::CaseInsensitive) != 0 ||
        answer.port(-1) != source.port(-1))
        return false;
    if (scheme == u"https")
        return true;
    const QString host = source.host();
    const bool loopback = host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
    return scheme == u"http" && loopback;  // a peer on this machine, as in the tests
}

bool ModelSpec::isDigest(const QString& text)
{
    if (text.size() != 64)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

QString ModelSpec::digestFromEtag(const QByteArray& etag)
{
    QByteArray value = etag.trimmed();
    // A strong tag only: a weak one ("W/…") does not name the bytes.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    const QString digest = QString::fromLatin1(value).toLower();
    return isDigest(digest) ? digest : QString();
}

QStringList ModelSpec::serverArguments(int port) const
{
    if (kind == Kind::chat)
        return LocalAIPlan::chatArguments(modelFile(), port);
    return {u"-m"_s,      modelFile(), u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(port),
            u"--embedding"_s, u"--pooling"_s, u"last"_s, u"-c"_s, u"8192"_s, u"-b"_s, u"8192"_s,
            u"-ub"_s,     u"8192"_s,   u"-ngl"_s,   u"99"_s,        u"--no-webui"_s};
}
