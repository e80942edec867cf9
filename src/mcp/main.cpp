#include "base/BackgroundPool.h"
#include "base/Paths.h"
#include "mcp/AIReadLink.h"
#include "mcp/Library.h"
#include "mcp/LocalLinks.h"
#include "mcp/Server.h"
#include "mcp/Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The tool server that AI assistants start. It answers the Model Context Protocol on
// standard input and output from the AI-read files of the recordings library, and
// serves links to moments on 127.0.0.1. Standard output carries replies only; these
// few log lines go to standard error.
namespace Log {

void write(const QString& message)
{
    const QByteArray line = "orlatch-mcp: " + message.toUtf8() + '\n';
    [[maybe_unused]] const ssize_t n = ::write(2, line.constData(), size_t(line.size()));
}

}  // namespace Log

namespace {

QString folderPath(const QString& argument)
{
    QString path = QDir::cleanPath(QFileInfo(Paths::expandTilde(argument)).absoluteFilePath());
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

}  // namespace

int main(int argc, char* argv[])
{
    QString root;
    bool rootGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--version") {
            const QByteArray line = QByteArray("orlatch-mcp ") + Server::version + '\n';
            [[maybe_unused]] const ssize_t n = ::write(1, line.constData(), size_t(line.size()));
            return 0;
        }
        if (argument == "--data") {
            if (i + 1 >= argc) {
                Log::write(u"--data needs a folder"_s);
                return 2;
            }
            root = QFile::decodeName(argv[++i]);
            rootGiven = true;
        }
    }

    QCoreApplication app(argc, argv);
    root = rootGiven ? folderPath(root) : Library::defaultRoot();
    Log::write(u"serving "_s + root);

    auto library = std::make_shared<Library>(root);
    Tools tools(library);
    const QString sessions = library->sessions();
    LocalLinks links(
        [sessions](const QString& id) { return QFileInfo::exists(sessions + u'/' + id + u"/ai-read.json"_s); });
    // The request loop runs no events: openers it starts are reaped on the link thread.
    tools.openURL = [&links](const QString& url) { return links.systemOpen(url); };
    if (!links.start()) {
        Log::write(u"link port "_s + QString::number(LocalLinks::port) + u" in use; sharing it or using "_s
                   + AIReadLink::webHost() + u" links"_s);
    }
    tools.links = [&links] { return links.linkBuilder(); };

    const Server server(tools);
    server.run();
    settleBackgroundWork();
    return 0;
}
