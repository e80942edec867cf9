#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// A spreadsheet or archive beyond what a word list can need: refused before it
// costs memory, with a text for the user.
class ArchiveLimit : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(ArchiveLimit)
public:
    enum class Kind { inflatedSize, entries, fileSize, rows, columns, entities };

    explicit ArchiveLimit(Kind kind) : std::runtime_error("archive over limit"), kind_(kind) {}
    Kind kind() const { return kind_; }
    QString userText() const;

    static constexpr qint64 maxFileSize = 100'000'000;      // bytes of the file itself
    static constexpr qint64 maxInflatedSize = 100'000'000;  // all entries together, unpacked
    static constexpr int maxEntries = 10'000;
    static constexpr int maxRows = 1'048'576;
    static constexpr int maxColumns = 16'384;

private:
    Kind kind_;
};
