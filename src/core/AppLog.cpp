#include "core/AppLog.h"

#include "base/SerialQueue.h"
#include "core/AppPaths.h"
#include "core/AppRelease.h"
#include "platform/system/MachineInfo.h"
#include "platform/system/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace AppLog {

namespace {

struct Mask {
    QRegularExpression pattern;
    QString replacement;
};

const std::vector<Mask>& masks()
{
    static const std::vector<Mask> list = [] {
        // Applied in this order, each to the result of the one before.
        const std::pair<const char*, const char*> table[] = {
            {R"((?i)\b(sk|pk|rk)-[A-Za-z0-9_\-]{8,})", "[hidden]"},
            {R"((?i)bearer\s+[A-Za-z0-9_\-\.=]{8,})", "[hidden]"},
            {R"((?i)\b(api[_-]?key|key|token|secret|password|license)(["']?\s*[:=]\s*["']?)[^\s"'&,]{6,})",
             R"(\1\2[hidden])"},
            {R"((https?://[^\s?#"']+)[?#][^\s"']*)", R"(\1?[hidden])"},
            {R"(\b(?=[A-Za-z0-9_\-]*[0-9])(?=[A-Za-z0-9_\-]*[A-Za-z])[A-Za-z0-9_\-]{32,}\b)", "[hidden]"},
        };
        std::vector<Mask> out;
        for (const auto& [pattern, replacement] : table) {
            QRegularExpression re(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
            if (re.isValid())
                out.push_back({std::move(re), QString::fromUtf8(replacement)});
        }
        return out;
    }();
    return list;
}

struct Secrets {
    std::mutex lock;
    std::vector<QString> values;  // longest first, so that no longer one is left half masked
};

Secrets& secrets()
{
    static Secrets* s = new Secrets;  // never deleted: threads may still log at exit
    return *s;
}

void remember(Secrets& s, const QString& value)
{
    if (value.size() < minimumSecretSize || std::find(s.values.begin(), s.values.end(), value) != s.values.end())
        return;
    const auto at = std::find_if(s.values.begin(), s.values.end(),
                                 [&](const QString& other) { return other.size() < value.size(); });
    s.values.insert(at, value);
}

QString maskSecrets(QString text)
{
    Secrets& s = secrets();
    const std::lock_guard guard(s.lock);
    for (const QString& value : s.values)
        text.replace(value, u"[hidden]"_s);
    return text;
}

SerialQueue& queue()
{
    static SerialQueue q(QStringLiteral("com.orlatch.log"));
    return q;
}

void append(const QString& logFolder, const QByteArray& line)
{
    QDir().mkpath(logFolder);
    const QString current = logFolder + u"/orlatch.log"_s;
    const QString older = logFolder + u"/orlatch.1.log"_s;
    if (QFileInfo(current).size() > rotationSize) {
        QFile::remove(older);
        QFile::rename(current, older);
    }
    QFile file(current);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

QString folder() { return AppPaths::defaultRoot() + u"/Logs"_s; }

void addSecret(const QString& value)
{
    Secrets& s = secrets();
    const std::lock_guard guard(s.lock);
    remember(s, value);
    remember(s, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

QString mask(const QString& message)
{
    // Secrets before the shapes: one of these could change part of a secret and leave the rest.
    QString text = maskSecrets(message);
    for (const Mask& m : masks())
        text.replace(m.pattern, m.replacement);
    return text;
}

void write(const QString& message, bool isError)
{
    const QString masked = mask(message);
    SystemLog::write(QStringLiteral("com.orlatch.app"), QStringLiteral("app"),
                     isError ? SystemLog::Level::error : SystemLog::Level::normal, masked);
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    line += u' ';
    if (isError)
        line += u"ERROR "_s;
    line += QString(masked).replace(u'\n', QStringLiteral(" \u23CE "));
    line += u'\n';
    queue().async([logFolder = folder(), bytes = line.toUtf8()] { append(logFolder, bytes); });
}

void info(const QString& message) { write(message, false); }
void error(const QString& message) { write(message, true); }

QString header()
{
    QString text = u"Orlatch "_s + AppRelease::version();
    if (const auto date = AppRelease::releaseDateText())
        text += u" ("_s + *date + u')';
    const QStringList languages = MachineInfo::preferredLanguages();
    text += u" · "_s + MachineInfo::systemRelease();
    text += u" · "_s + MachineInfo::machineModel();
    text += u" · "_s + (languages.isEmpty() ? QStringLiteral("?") : languages.first());
    return text;
}

void flush()
{
    queue().sync([] {});
}

QString exportText(const QString& header)
{
    flush();
    const QString logs = readText(folder() + u"/orlatch.1.log"_s) + readText(folder() + u"/orlatch.log"_s);
    return header + u"\n\n"_s + (logs.isEmpty() ? QStringLiteral("(empty)\n") : maskSecrets(logs));
}

void logErrorChanges(const QMap<QString, QString>& now, const QMap<QString, QString>& old,
                     const QString& label)
{
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const auto before = old.constFind(it.key());
        if (before == old.constEnd() || *before != it.value())
            error(label + u' ' + it.key() + u": "_s + it.value());
    }
}

}  // namespace AppLog
