#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace Paths {

namespace {

// getpwnam_r: the path may be expanded on any thread.
std::optional<QString> homeOf(const QString& user)
{
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? size_t(hint) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    const QByteArray name = QFile::encodeName(user);
    while (::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found)
        return std::nullopt;
    return QFile::decodeName(found->pw_dir);
}

}  // namespace

QString expandTilde(const QString& path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;
    const std::optional<QString> home = homeOf(user);
    return home ? *home + rest : path;
}

QString saveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString typedFile(const QString& typed, const QString& folder)
{
    if (typed.isEmpty())
        return {};
    return QDir::cleanPath(QDir(folder).absoluteFilePath(expandTilde(typed)));
}

QString answeredFile(const QUrl& answer, const QString& folder)
{
    if (answer.isLocalFile())
        return answer.toLocalFile();
    if (!answer.scheme().isEmpty() || answer.isEmpty())
        return {};
    // The text as typed: a '?' or '#' in it made a query or a fragment of the answer.
    QString typed = answer.path(QUrl::FullyDecoded);
    if (answer.hasQuery())
        typed += u'?' + answer.query(QUrl::FullyDecoded);
    if (answer.hasFragment())
        typed += u'#' + answer.fragment(QUrl::FullyDecoded);
    const QString base = QDir::cleanPath(folder);
    if (typed.startsWith(base + u'/'))
        typed = typed.mid(base.size() + 1);
    return typedFile(typed, base);
}

}  // namespace Paths
