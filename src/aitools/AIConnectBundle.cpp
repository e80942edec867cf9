// The desktop extension bundle "Orlatch.mcpb": the manifest and read-me (and the
// app's icon when there is one), zipped in a private folder of its own.

#include "aitools/AIConnect.h"

#include "aitools/AIConnectFiles.h"
#include "aitools/ZipArchive.h"
#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "core/AppRelease.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

inline const QString workPrefix = u"orlatch-mcpb-"_s;

void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw FileError(path, file.errorString());
}

// The app's icon at 256 × 256; nothing when the app has none.
QByteArray iconPng()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        return {};
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        icon.paint(&painter, QRect(0, 0, 256, 256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

QString fillWorkFolder(const QString& work)
{
    const QString content = work + u"/content"_s;
    if (!QDir().mkpath(content))
        throw FileError(content, u"cannot create the folder"_s);

    const QString version = AppRelease::version().isEmpty() ? u"1.0.0"_s : AppRelease::version();
    QByteArray manifest;
    try {
        manifest = AIConnectFiles::manifestBytes(AIConnect::serverPath(), AIConnect::serverArguments(), version);
    } catch (const std::exception& e) {
        throw FileError(content + u"/manifest.json"_s, QString::fromUtf8(e.what()));
    }
    const QByteArray readme = AIConnectFiles::readmeText().toUtf8();
    writePlain(content + u"/manifest.json"_s, manifest);
    AtomicFile::write(content + u"/README.md"_s, readme);
    std::vector<ZipArchive::Entry> entries{{u"manifest.json"_s, manifest}, {u"README.md"_s, readme}};
    if (const QByteArray png = iconPng(); !png.isEmpty()) {
        writePlain(content + u"/icon.png"_s, png);
        entries.push_back({u"icon.png"_s, png});
    }
    const QString bundle = work + u"/Orlatch.mcpb"_s;
    ZipArchive::write(bundle, entries);
    return bundle;
}

}  // namespace

QString AIConnect::makeExtensionBundle()
{
    // mkdtemp makes the folder 0700 under a name nobody could have prepared in the shared /tmp.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + u'/' + workPrefix + u"XXXXXX"_s);
    if (!mkdtemp(pattern.data()))
        throw FileError(QFile::decodeName(pattern), QString::fromLocal8Bit(std::strerror(errno)));
    const QString work = QFile::decodeName(pattern);
    try {
        return fillWorkFolder(work);
    } catch (...) {
        // A failed build leaves nothing behind in the temporary folder.
        QDir(work).removeRecursively();
        throw;
    }
}

void AIConnect::removeWorkFolder(const QString& bundle)
{
    const QFileInfo folder(QFileInfo(bundle).absolutePath());
    // Only a folder this app made: a bundle path from elsewhere removes nothing.
    if (folder.fileName().startsWith(workPrefix) && folder.absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath())
        QDir(folder.absoluteFilePath()).removeRecursively();
}
