#include "support/MadeMedia.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace MadeMedia {

bool make(const QStringList& arguments, const QString& output, std::chrono::milliseconds limit)
{
    // Found by everything that shapes the file: the arguments and the container its name asks for.
    const QString suffix = QFileInfo(output).suffix();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString& argument : arguments + QStringList{suffix}) {
        digest.addData(argument.toUtf8());
        digest.addData(QByteArrayView("\0", 1));
    }
    // Beside the build's test programs, all of which are in one folder.
    const QString folder = QCoreApplication::applicationDirPath() + u"/../tests/media-cache"_s;
    const QString kept = folder + u'/' + QString::fromLatin1(digest.result().toHex()) + u'.' + suffix;

    // Each test has a copy of its own in its own folder: what it does to its file stays there.
    QFile::remove(output);
    if (QFile::exists(kept) && QFile::copy(kept, output))
        return true;

    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s,
                 QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + arguments + QStringList{output});
    if (!ffmpeg.waitForFinished(int(limit.count())) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        return false;
    }
    // Kept for the programs after this one: written under a name of its own, then renamed, so that no
    // program copies a half-written file. When another program kept it first, its file stays.
    QDir().mkpath(folder);
    const QString part = kept + u".part-"_s + QString::number(QCoreApplication::applicationPid());
    if (!QFile::copy(output, part) || !QFile::rename(part, kept))
        QFile::remove(part);
    return true;
}

}  // namespace MadeMedia
