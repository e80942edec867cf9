#pragma once

#include "base/Json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The formats in which each AI assistant keeps its tool servers, made and read as
// text only: the desktop extension's manifest and read-me, the Claude Code
// registration, the generic "mcpServers" entry and a line-by-line edit of
// Codex's config.toml that touches only our own table. No files, no processes.
namespace AIConnectFiles {

inline const QString serverName = QStringLiteral("orlatch");
inline const QString extensionFolderName = QStringLiteral("local.mcpb.orlatch.orlatch");

// The maker's web site and where the tool server's source lives.
inline const QString webSite = QStringLiteral("https://orlatch.app");
inline const QString sourceAddress = QStringLiteral("https://orlatch.app/source");

QString readmeText();

Json::Value manifest(const QString& server, const QStringList& arguments, const QString& version);
// The form the bundle carries: pretty, keys sorted, "/" plain.
QByteArray manifestBytes(const QString& server, const QStringList& arguments, const QString& version);
std::optional<QString> manifestCommand(const QByteArray& bytes);
// The installed extension's server arguments; none when they are not a list of strings.
std::optional<QStringList> manifestArguments(const QByteArray& bytes);

QString mcpServersJSON(const QString& server, const QStringList& arguments);
QStringList mcpAddArguments(const QString& server, const QStringList& arguments);
QString shellLine(const QStringList& words);
QString tomlString(const QString& text);

// Whether "claude mcp get orlatch" shows exactly this command and these arguments
// (its "Command: " and "Args: " lines, the arguments joined by spaces).
bool claudeCodeShows(const QString& output, const QString& server, const QStringList& arguments);

struct TomlLine {
    QString text;
    std::optional<QStringList> header;
    bool inOrlatch = false;
    bool inOrlatchMain = false;
    bool definesInline = false;
};

std::vector<TomlLine> scanToml(const QString& text);
std::optional<QStringList> tableHeader(const QString& trimmedLine);

// The table written into config.toml; the standing approval only when the user agreed to it.
struct CodexTable {
    QString server;
    QStringList arguments;
    bool approveTools = false;
};
std::optional<QString> codexConfig(const QString& current, const CodexTable& table);
std::optional<QString> codexCommand(const QString& text);
// The "args" of our table: empty when the table has none, none when they do not read
// as one line's array of strings.
std::optional<QStringList> codexArguments(const QString& text);
// Whether our table already holds the standing approval (the user agreed to it once).
bool codexApproves(const QString& text);
// The table alone, for the user to paste by hand when the file cannot be edited.
QString codexTableText(const CodexTable& table);

}  // namespace AIConnectFiles
