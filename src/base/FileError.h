#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// A file that could not be written or moved. The earlier file, if any, is untouched.
class FileError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(FileError)

public:
    FileError(QString path, QString reason);
    // The system's error number (errno): the reason is its text, and userText says it to the user.
    FileError(QString path, int code);

    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }  // what the system said, for the log
    int code() const { return code_; }                 // 0: not the system's
    // That the file was not saved, and why when the system said so.
    QString userText() const;

private:
    QString path_;
    QString reason_;
    int code_ = 0;
};
