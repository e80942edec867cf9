#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

// Media from a video page, fetched with the outside downloader yt-dlp: the
// downloader found or installed (checked against the release's SHA-256 list),
// run for one link with progress, and its failures turned into user texts.
namespace LinkImport {

class LinkError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(LinkError)

public:
    enum class Kind { toolDownload, failed, noFile, cancelled };
    LinkError(Kind kind, QString detail = {});

    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; }
    QString userText() const;

private:
    Kind kind_;
    QString detail_;
};

// The release folder of the downloader project (ends in "/").
QString defaultReleaseFolder();
// Where installTool() fetches from by default; tests point it at a peer on 127.0.0.1.
QString& releaseFolder();
inline const QString buildName = QStringLiteral("yt-dlp_linux");

// "Tools/yt-dlp" under the default data root, and the digest it was installed with.
QString ownTool();
// A copy the user installed (/usr/local/bin, then /usr/bin), else a sound own copy; none otherwise.
std::optional<QString> existingTool();
// The own copy is whole and owner-only, and still has the digest it was installed with.
bool ownToolIsSound();
// Fetches, checks and installs the own copy; its path. Throws LinkError (toolDownload).
QCoro::Task<QString> installTool(QString releaseFolder = LinkImport::releaseFolder());
// Only the own copy ages: older than 3 days by its modification time.
bool isOutdated(const QString& tool);

// The digest of `build` in a checksum list; none when it has no such line.
std::optional<QString> expectedDigest(const QByteArray& list, const QString& build = buildName);

// The web links in a pasted text, in order, each once; a bare host (with a dot)
// and path gets "https://".
QList<QUrl> links(const QString& text);

QStringList arguments(const QUrl& link, const QString& folder);
QString failureMessage(const QString& standardError);
// A "[download] … 42.5% …" line's fraction.
std::optional<double> progressOf(const QString& line);

// Runs the downloader into `folder`; the downloaded file, which lies in it. While it
// runs, `cancelled` is asked every 100 ms; on true the downloader is stopped and the
// run ends with LinkError cancelled. Throws LinkError.
QCoro::Task<QString> download(QUrl link, QString folder, QString tool, std::function<void(double)> progress,
                              std::function<bool()> cancelled = {});

}  // namespace LinkImport
