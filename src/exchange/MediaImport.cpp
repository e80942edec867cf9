/*
 * Reads a media file's facts, converts its sound and copies its picture, and recognises file names
 * that say little about the content. Failed probes and exports end in ImportError, while a failed
 * picture copy is only logged and returned as false. Both file operations delete the old target
 * first and remove their unfinished output after a MediaError.
 */
#include "exchange/MediaImport.h"

#include "core/AppLog.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioFileWriter.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace MediaImport {

// The base class is initialised before the members, so what() has its UTF-8 copy before message is
// moved from.
ImportError::ImportError(Kind kind, QString message)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(std::move(message))
{
}

QString ImportError::userText() const
{
    switch (kind_) {
    case Kind::exportFailed:
        return tr("读不出这个文件的声音（%1）").arg(message_);
    case Kind::noSound:
        return tr("这个文件里没有声音");
    case Kind::unreadable:
        return tr("读不了这个文件：它可能坏了，或者不是音频、视频文件");
    }
    return {};
}

bool isGenericName(const QString& title)
{
    static const QRegularExpression prefixes(
        u"^(img|vid|mov|dsc|pxl|rec|audio|video|recording|新录音|录音)[\\s_-]*\\d*"_s);
    // Anchored at both ends: "2024-05-01 10.30" matches, "2024-05-01 talk" does not.
    static const QRegularExpression stamp(u"^[\\d\\s_.:-]+$"_s);
    const QString lower = title.toLower();
    return prefixes.match(lower).hasMatch() || stamp.match(lower).hasMatch();
}

Info info(const QString& path)
{
    const auto facts = MediaFile::probe(path);
    if (!facts)
        throw ImportError(ImportError::Kind::unreadable);
    if (!facts->hasAudio)
        throw ImportError(ImportError::Kind::noSound);
    return {facts->duration, facts->hasVideo};
}

void exportAudio(const QString& from, const QString& to)
{
    // QFile::rename does not replace an existing file, so the old target has to go first.
    QFile::remove(to);
    // Written beside and renamed when whole: "audio.m4a" never holds half a sound.
    const QString partial = to + u".partial"_s;
    QFile::remove(partial);
    try {
        // Both objects end with the try block, so the writer is closed before the partial file is
        // renamed or removed. An empty chunk marks the end of the sound.
        AudioFileReader reader(from, 16000);
        AudioFileWriter writer(partial, {});
        for (std::vector<qint16> chunk = reader.next(); !chunk.empty(); chunk = reader.next())
            writer.write(chunk.data(), qint64(chunk.size()));
        writer.finish();
    } catch (const MediaError& e) {
        QFile::remove(partial);
        throw ImportError(ImportError::Kind::exportFailed, e.text());
    }
    if (!QFile::rename(partial, to)) {
        QFile::remove(partial);
        throw ImportError(ImportError::Kind::exportFailed, QCoreApplication::translate("MediaImport", "写不进录音文件夹"));
    }
}

bool copyVideo(const QString& from, const QString& to)
{
    QFile::remove(to);
    try {
        MediaFile::remuxToMP4(from, to);
        return true;
    } catch (const MediaError& e) {
        AppLog::info(u"import video: "_s + e.text());
        QFile::remove(to);
        return false;
    }
}

}  // namespace MediaImport
