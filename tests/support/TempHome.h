#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

// A private home for one test: HOME and the XDG folders point into a fresh
// temporary folder, the standard settings store reads from there, and all of
// it is put back (and deleted) when the test ends.
class TempHome {
public:
    TempHome();
    ~TempHome();

    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path(const QString& relative = {}) const;

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// Reads a whole file; an empty array when it cannot be read.
QByteArray readFile(const QString& path);
// Writes a whole file, creating its folder; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
// Puts a plain file where the home's Trash folder belongs: nothing can be moved there.
void breakTrash();
