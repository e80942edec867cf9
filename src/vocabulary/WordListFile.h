#pragma once

#include "vocabulary/VocabularyBook.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

// Word-list files: text, Markdown, CSV, TSV and .xlsx read into entries (a term and
// the spellings it is misheard as), and the CSV export that the same import reads back.
namespace WordListFile {

struct Entry {
    QString term;
    QStringList wrongs;
    bool operator==(const Entry&) const = default;
};

// `unreadable`: the file cannot be read or decoded in its format (the caller shows
// its own text). `overLimit`: a spreadsheet beyond a word list's bounds; userText() says which.
class Failure : public std::runtime_error {
public:
    enum class Kind { unreadable, overLimit };
    explicit Failure(Kind kind, QString userText = {})
        : std::runtime_error("word list unreadable"), kind_(kind), userText_(std::move(userText)) {}
    Kind kind() const { return kind_; }
    const QString& userText() const { return userText_; }

private:
    Kind kind_;
    QString userText_;
};

inline const QStringList extensions = {QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown"),
                                       QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("xlsx")};

std::vector<Entry> read(const QString& path);  // throws Failure
QString csv(const std::vector<VocabularyItem>& items, bool english);

std::vector<Entry> parse(const QString& text, const QString& fileExtension);
std::vector<Entry> markdownEntries(const QString& text);
std::vector<QStringList> csvRows(const QString& text, QChar separator);
std::vector<Entry> entries(const std::vector<QStringList>& rows);
bool isHeader(const QStringList& row);
QString stripMarkdown(const QString& cell);
std::optional<QString> listItemText(const QString& trimmedLine);
QStringList splitSpellings(const QString& cell);

}  // namespace WordListFile
