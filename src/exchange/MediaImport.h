#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <stdexcept>

// A media file made into what a recording folder holds: its title, its facts,
// its sound as "audio.m4a" and its picture as an MP4 video. Stateless; the file
// operations are slow and run off the main thread.
namespace MediaImport {

struct Info {
    double duration = 0;
    bool hasVideo = false;
};

class ImportError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(ImportError)

public:
    enum class Kind { exportFailed, noSound, unreadable };
    explicit ImportError(Kind kind, QString message = {});

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    QString userText() const;

private:
    Kind kind_;
    QString message_;
};

// The file name without its extension, "_" as spaces, trimmed, at most 40
// characters; "导入的录音" when nothing is left.
QString title(const QUrl& file);
// Camera, phone and recorder names, and names made only of a date or time.
bool isGenericName(const QString& title);

// Throws ImportError (unreadable, noSound).
Info info(const QString& path);
// The sound in the recording format (AAC in .m4a). Throws ImportError (exportFailed).
void exportAudio(const QString& from, const QString& to);
// The picture copied into an MP4 file without re-encoding; false (and no file) when it cannot be.
bool copyVideo(const QString& from, const QString& to);

}  // namespace MediaImport
