#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Some files state a length they cannot be read to (a recording cut off by a
// crash, a damaged import). Such a file is copied into a clean file of the
// recording format, and the copy is transcribed instead.
namespace ReadableAudio {

// True when the file's last two seconds read up to its stated length; a file
// of two seconds or less, or one stating no length, counts as readable.
// Throws MediaError when the file does not open.
bool readsToEnd(const QString& path);

// A clean copy in a folder only this user can enter (under $XDG_RUNTIME_DIR
// when set); the folder and the copy go when the value does.
class Copy {
public:
    Copy();
    QString path() const { return path_; }
    bool isValid() const { return folder_.isValid(); }

private:
    friend std::unique_ptr<Copy> cleanCopy(const QString& source);
    QTemporaryDir folder_;
    QString path_;
};

// Reads the whole file into the copy. A damaged part within the last second of
// the stated length is dropped; one earlier, or a file that ends more than a
// second short, fails the copy (MediaError, or FileError when it cannot be written).
std::unique_ptr<Copy> cleanCopy(const QString& source);

}  // namespace ReadableAudio
