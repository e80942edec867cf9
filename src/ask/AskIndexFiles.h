#pragma once

#include "ask/AskIndex.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The content of ask-index.json in a recording folder.
struct AskIndexFile {
    static constexpr int currentVersion = 2;

    int version = currentVersion;
    QString fingerprint;
    std::vector<AskPassage> passages;
    std::optional<QString> vectorModel;  // absent until vectors exist
    std::optional<int> vectorDim;

    bool operator==(const AskIndexFile&) const = default;

    QByteArray encoded() const;  // compact, keys in their declared order
    // Nothing for what is not this object or not version 2.
    static std::optional<AskIndexFile> decoded(const QByteArray& bytes);
};

// The two files that keep a recording's passages and their vectors between runs.
// They only speed asking up: reads give nothing on any problem, writes drop failures.
namespace AskIndexFiles {

QString indexURL(const QString& folder);    // <folder>/ask-index.json
QString vectorsURL(const QString& folder);  // <folder>/ask-vectors.bin

std::optional<AskIndexFile> read(const QString& folder);
void write(const AskIndexFile& file, const QString& folder);

// Raw little-endian float32 rows, no header; nothing unless the size is exactly count × dim × 4.
std::optional<std::vector<std::vector<float>>> readVectors(const QString& folder, int count, int dim);
void writeVectors(const std::vector<std::vector<float>>& vectors, const QString& folder);
QByteArray vectorBytes(const std::vector<std::vector<float>>& vectors);

}  // namespace AskIndexFiles
