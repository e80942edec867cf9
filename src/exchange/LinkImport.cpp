/*
 * Finds, installs and runs yt-dlp to turn a web link into a local media file. existingTool() looks
 * for a usable copy; installTool() fetches a build, compares it with the published checksum and
 * stores it together with its digest, which later checks read back. download() runs the tool as a
 * child process, reads progress and the final path from its output, and polls for a cancel.
 * Failures of these steps are thrown as LinkError, whose kind lets the caller tell a cancel, a
 * tool problem and a failed download apart. Network and process waits are co_awaited, so the event
 * loop keeps running.
 */
#include "exchange/LinkImport.h"

#include "core/AppLog.h"
#include "core/AppPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcoroprocess.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace LinkImport {

namespace {

const QString searchPath = u"/usr/local/bin:/usr/bin:/bin"_s;
// Three days in seconds (3 × 86,400); isOutdated() compares a file's age with it.
constexpr qint64 oldAfter = 259'200;

QString digestFile() { return ownTool() + u".sha256"_s; }

// Gives an empty string when the file can't be opened, so a caller must not take two empty digests
// for a match.
QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool allowedAddress(const QUrl& url)
{
    // Plain http is accepted only for 127.0.0.1. This looks at the first address alone; redirects
    // are governed by the policy set in installTool().
    return url.isValid() && (url.scheme() == u"https" || (url.scheme() == u"http" && url.host() == u"127.0.0.1"));
}

struct ReplyDeleter {
    // The coroutine can be resumed from inside one of the reply's own signals, where deleting the
    // reply directly would pull it away from under Qt.
    void operator()(QNetworkReply* r) const { r->deleteLater(); }
};

QCoro::Task<QByteArray> fetch(QNetworkAccessManager& network, QUrl url)
{
    if (!allowedAddress(url))
        throw LinkError(LinkError::Kind::toolDownload, QCoreApplication::translate("LinkImport", "下载地址不安全"));
    QNetworkRequest request(url);
    // Two minutes without data end the transfer, which then shows up as a reply error below.
    request.setTransferTimeout(120'000);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network.get(request));
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError)
        throw LinkError(LinkError::Kind::toolDownload, reply->errorString());
    co_return reply->readAll();
}

}  // namespace

// The base class is initialised first, so detail is copied into what() before it is moved into
// detail_.
LinkError::LinkError(Kind kind, QString detail)
    : std::runtime_error(detail.toStdString()), kind_(kind), detail_(std::move(detail))
{
}

QString LinkError::userText() const
{
    switch (kind_) {
    case Kind::toolDownload:
        return tr("没能下载链接导入要用的工具 yt-dlp（%1）。检查一下网络再试。").arg(detail_);
    case Kind::failed:
        return detail_;
    case Kind::noFile:
        return tr("下载结束了，但没找到下载好的文件。");
    case Kind::cancelled:
        return tr("已取消");
    }
    return {};
}

QString defaultReleaseFolder()
{
    return u"https://github.com/yt-dlp/yt-dlp/releases/latest/download/"_s;
}

// Returns a reference to the one stored value, so assigning to it changes what later calls see.
QString& releaseFolder()
{
    static QString folder = defaultReleaseFolder();
    return folder;
}

QString ownTool()
{
    return AppPaths::defaultRoot() + u"/Tools/yt-dlp"_s;
}

bool ownToolIsSound()
{
    const QFileInfo info(ownTool());
    // isFile() follows links, so a link is refused separately. Permissions must be owner-only, as
    // installTool() sets them: mode 0700 passes, 0750 doesn't.
    if (!info.isFile() || info.isSymLink() ||
        (info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                               QFile::WriteOther | QFile::ExeOther)))
        return false;
    QFile stored(digestFile());
    if (!stored.open(QIODevice::ReadOnly))
        return false;
    const QString expected = QString::fromLatin1(stored.readAll()).trimmed();
    // An empty stored digest is refused first: sha256Of() is also empty for a file it can't read,
    // and the two would otherwise match.
    return !expected.isEmpty() && sha256Of(ownTool()) == expected;
}

std::optional<QString> existingTool()
{
    // A system-wide copy wins over the own one and only has to be executable; the own copy must
    // also match its stored digest.
    for (const QString& path : {u"/usr/local/bin/yt-dlp"_s, u"/usr/bin/yt-dlp"_s})
        if (isExecutableFile(path))
            return path;
    if (isExecutableFile(ownTool()) && ownToolIsSound())
        return ownTool();
    return std::nullopt;
}

std::optional<QString> expectedDigest(const QByteArray& list, const QString& build)
{
    // Stateless makes a character cut off at the end of the list count as an error instead of
    // being held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(list);
    if (decoder.hasError())
        return std::nullopt;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // The space before the name keeps longer names out: for the build "yt-dlp", a line ending
        // in " yt-dlp" matches, but one ending in "my-yt-dlp" doesn't.
        if (!line.endsWith(u' ' + build))
            continue;
        const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            return std::nullopt;
        // Lower case, because installTool() compares it exactly with the output of toHex(), which
        // is lower case.
        return pieces.front().toLower();
    }
    return std::nullopt;
}

QCoro::Task<QString> installTool(QString releaseFolder)
{
    QNetworkAccessManager network;
    // Redirects may go from http to https but not from https down to http.
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // File names are appended as they are, so releaseFolder has to end in a slash.
    const QByteArray list = co_await fetch(network, QUrl(releaseFolder + u"SHA2-256SUMS"_s));
    const auto expected = expectedDigest(list);
    if (!expected)
        throw LinkError(LinkError::Kind::toolDownload, QCoreApplication::translate("LinkImport", "没找到校验码"));
    const QByteArray build = co_await fetch(network, QUrl(releaseFolder + buildName));
    // Compared while the build is still in memory, so a mismatch leaves an installed copy
    // untouched.
    if (QString::fromLatin1(QCryptographicHash::hash(build, QCryptographicHash::Sha256).toHex()) != *expected)
        throw LinkError(LinkError::Kind::toolDownload, QCoreApplication::translate("LinkImport", "校验码不对"));

    const QString folder = QFileInfo(ownTool()).path();
    if (!QDir().mkpath(folder))
        throw LinkError(LinkError::Kind::toolDownload, QCoreApplication::translate("LinkImport", "建不了工具文件夹"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Owner-only from the start; the copy replaces the old one whole.
    QSaveFile file(ownTool());
    if (!file.open(QIODevice::WriteOnly) || file.write(build) != build.size() ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || !file.commit())
        throw LinkError(LinkError::Kind::toolDownload, file.errorString());
    // Written after the program. If this step fails, a new program stands beside an old digest or
    // none, and ownToolIsSound() refuses it until an install completes.
    QSaveFile digest(digestFile());
    if (!digest.open(QIODevice::WriteOnly) || digest.write(expected->toLatin1()) < 0 ||
        !digest.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !digest.commit())
        throw LinkError(LinkError::Kind::toolDownload, digest.errorString());
    AppLog::info(u"yt-dlp installed ("_s + QString::number(build.size()) + u" bytes)"_s);
    co_return ownTool();
}

bool isOutdated(const QString& tool)
{
    // Only the own copy can be outdated, as a system-wide one isn't replaced from here. Age counts
    // from the file's modification time, which each install renews.
    if (QFileInfo(tool).absoluteFilePath() != QFileInfo(ownTool()).absoluteFilePath())
        return false;
    const QDateTime modified = QFileInfo(tool).lastModified();
    return modified.isValid() && modified.secsTo(QDateTime::currentDateTime()) > oldAfter;
}

// download() relies on this output. Ignoring the user's configuration keeps the format fixed, and
// --newline puts each progress report on its own line. --print makes yt-dlp quiet, so --progress
// asks for the reports again; after_move:filepath prints the path once the file is in its final
// place. The title in the file name is cut to 80 bytes.
QStringList arguments(const QUrl& link, const QString& folder)
{
    // The link comes after "--": a text starting with "-" stays a link, never an option.
    return {u"--ignore-config"_s,
            u"--no-playlist"_s,
            u"--no-mtime"_s,
            u"--newline"_s,
            u"--no-colors"_s,
            u"--progress"_s,
            u"-f"_s,
            u"bestaudio[ext=m4a]/best[ext=mp4]/bestaudio[ext=mp3]/best"_s,
            u"-o"_s,
            folder + u"/%(title).80B.%(ext)s"_s,
            u"--print"_s,
            u"after_move:filepath"_s,
            u"--no-simulate"_s,
            u"--"_s,
            link.toString(QUrl::FullyEncoded)};
}

QString failureMessage(const QString& standardError)
{
    QString errorLine;
    // Later matches overwrite earlier ones, so the last error line is the one shown.
    for (const QString& line : standardError.split(u'\n', Qt::SkipEmptyParts))
        if (line.contains(u"ERROR"_s))
            errorLine = line;
    errorLine.remove(u"ERROR: "_s);
    const QString lower = standardError.toLower();
    struct Row {
        QStringList words;
        const char* message;
    };
    static const Row rows[] = {
        {{u"unsupported url"_s}, QT_TRANSLATE_NOOP("LinkImport", "这个网址不支持导入。换成视频本身的页面地址试试。")},
        {{u"private video"_s, u"members-only"_s, u"join this channel"_s},
         QT_TRANSLATE_NOOP("LinkImport", "这是私享或会员专属的视频，没法从链接导入。可以先在网站上下载，再把文件拖进来。")},
        {{u"sign in"_s, u"not a bot"_s, u"login"_s, u"cookies"_s},
         QT_TRANSLATE_NOOP("LinkImport", "这个网站要求登录才能下载，没法直接从链接导入。可以先在网站上下载，再把文件拖进来。")},
        {{u"video unavailable"_s, u"404"_s, u"not found"_s},
         QT_TRANSLATE_NOOP("LinkImport", "这个视频打不开（可能已删除或不在你的地区）。")},
        {{u"is live"_s, u"live event"_s, u"premieres in"_s},
         QT_TRANSLATE_NOOP("LinkImport", "直播还没结束，等它变成回放再导入；正在播的直播可以直接用「线上分享」录。")},
        {{u"unable to download"_s, u"timed out"_s, u"network"_s, u"resolve"_s},
         QT_TRANSLATE_NOOP("LinkImport", "下载中断了，检查一下网络再试。")},
    };
    // Searches the whole error output, not just errorLine, and the first matching row wins. Order
    // therefore matters: a text with both "private video" and "sign in" gets the private-video
    // message. Words in the table must be lower case, because they are matched against lower.
    for (const Row& row : rows)
        for (const QString& word : row.words)
            if (lower.contains(word))
                return QCoreApplication::translate("LinkImport", row.message);
    if (!errorLine.isEmpty())
        return QCoreApplication::translate("LinkImport", "下载没有成功：") + errorLine.left(200);
    return QCoreApplication::translate("LinkImport", "下载没有成功。");
}

std::optional<double> progressOf(const QString& line)
{
    static const QRegularExpression percent(u"\\d+(\\.\\d+)?%"_s);
    if (!line.startsWith(u"[download]"_s))
        return std::nullopt;
    // "[download]  42.5% of 10MiB" gives 0.425; a [download] line without a percentage gives
    // nothing.
    const auto match = percent.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured().chopped(1).toDouble(&ok);
    return ok ? std::optional(std::clamp(value / 100, 0.0, 1.0)) : std::nullopt;
}

QCoro::Task<QString> download(QUrl link, QString folder, QString tool, std::function<void(double)> progress,
                              std::function<bool()> cancelled)
{
    if (!QDir().mkpath(folder))
        throw LinkError(LinkError::Kind::failed, QCoreApplication::translate("LinkImport", "建不了下载文件夹"));
    // The own copy is checked again before every run: a changed file never runs.
    if (QFileInfo(tool).absoluteFilePath() == QFileInfo(ownTool()).absoluteFilePath() && !ownToolIsSound())
        throw LinkError(LinkError::Kind::toolDownload, QCoreApplication::translate("LinkImport", "校验码不对"));

    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PATH"_s, searchPath);
    process->setProcessEnvironment(environment);
    process->setProgram(tool);
    process->setArguments(arguments(link, folder));

    // The buffers are shared pointers so that the signal handlers and this coroutine work on the
    // same data.
    auto standardError = std::make_shared<QString>();
    auto found = std::make_shared<QString>();
    auto pending = std::make_shared<QByteArray>();
    QProcess* p = process.get();
    QObject::connect(p, &QProcess::readyReadStandardError, p, [p, standardError] {
        *standardError += QString::fromUtf8(p->readAllStandardError());
    });
    // Output arrives in pieces of arbitrary size, so pending keeps an unfinished line until the
    // rest comes: "[download] 4" followed by "2%" and a line break is read once, as 42%. With all
    // set, a last line without a line break is taken too.
    const auto takeLines = [p, found, pending, progress](bool all) {
        *pending += p->readAllStandardOutput();
        qsizetype end;
        while ((end = pending->indexOf('\n')) >= 0 || (all && !pending->isEmpty())) {
            // Decoding whole lines rather than raw pieces keeps a multi-byte character from being
            // split between two reads.
            const QString line = QString::fromUtf8(end >= 0 ? pending->left(end) : *pending).trimmed();
            pending->remove(0, end >= 0 ? end + 1 : pending->size());
            if (const auto fraction = progressOf(line)) {
                if (progress)
                    progress(*fraction);
            } else if (line.startsWith(u'/')) {
                *found = line;
            }
        }
    };
    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [takeLines] { takeLines(false); });

    process->start();
    if (!co_await qCoro(p).waitForStarted())
        throw LinkError(LinkError::Kind::failed, p->errorString());
    // Only a stop asked for by the caller counts as cancelled; a downloader that
    // dies on its own has failed.
    auto stopped = std::make_shared<bool>(false);
    QTimer watch;
    if (cancelled) {
        QObject::connect(&watch, &QTimer::timeout, p, [p, cancelled, stopped] {
            if (!*stopped && cancelled()) {
                *stopped = true;
                p->kill();
            }
        });
        // cancelled is a plain function that sends no signal, so it is polled; a cancel takes
        // effect after about 100 ms.
        watch.start(100);
    }
    co_await qCoro(p).waitForFinished(std::chrono::hours(24));
    watch.stop();
    // The path is printed near the end, possibly without a line break, so what is left must be
    // read before found is checked.
    takeLines(true);
    *standardError += QString::fromUtf8(p->readAllStandardError());

    // The exit is looked at before stopped: a download that finished normally just before the kill
    // still counts as done.
    if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
        AppLog::error(u"yt-dlp exit "_s + QString::number(p->exitCode()) + u": "_s + standardError->right(600));
        if (*stopped)
            throw LinkError(LinkError::Kind::cancelled);
        throw LinkError(LinkError::Kind::failed, failureMessage(*standardError));
    }
    // The printed path must name a regular file inside the download folder.
    const QString file = QFileInfo(*found).canonicalFilePath();
    // Both paths are resolved, as the temporary folder may itself be reached through a link. The
    // slash at the end keeps a sibling out: /tmp/media-2/a.mp4 doesn't count as inside /tmp/media.
    const QString inside = QFileInfo(folder).canonicalFilePath() + u'/';
    // canonicalFilePath() is empty for a file that doesn't exist. The link test uses the printed
    // path, because links are already resolved in file.
    if (found->isEmpty() || file.isEmpty() || !file.startsWith(inside) || !QFileInfo(file).isFile() ||
        QFileInfo(*found).isSymLink())
        throw LinkError(LinkError::Kind::noFile);
    co_return file;
}

}  // namespace LinkImport
