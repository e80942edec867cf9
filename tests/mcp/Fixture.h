#pragma once

#include "aitools/AIReadCoding.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <sys/stat.h>

// A recordings library as the app leaves it for the tool server: AI-read files
// in Sessions/<id>/ and, when asked, the readiness marker.
namespace Fixture {

inline AIReadFile recording(const QString& id, const QString& title, const QDateTime& createdAt,
                            std::vector<AIReadParagraph> paragraphs = {})
{
    AIReadFile f;
    f.id = id;
    f.title = title;
    f.kind = QStringLiteral("online");
    f.createdAt = createdAt;
    f.duration = paragraphs.empty() ? 60 : paragraphs.back().end;
    f.language = QStringLiteral("zh-CN");
    f.paragraphs = std::move(paragraphs);
    f.source = QStringLiteral("v1|zh|fixture");
    return f;
}

inline void write(const QString& root, const AIReadFile& file, const QString& folder = {})
{
    writeFile(root + QStringLiteral("/Sessions/") + (folder.isEmpty() ? file.id : folder) + QStringLiteral("/ai-read.json"),
              AIReadCoding::encode(file));
}

inline void writeMarker(const QString& root, qint64 version = 1)
{
    writeFile(root + QStringLiteral("/ai-access.json"),
              AIReadCoding::encode(AIReadyMarker{version, QDateTime(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc())}));
}

// A long recording of mixed Chinese and English speech, one paragraph every 10 s.
inline std::vector<AIReadParagraph> mixedTranscript(int count)
{
    std::vector<AIReadParagraph> out;
    for (int i = 0; i < count; ++i) {
        const QString text = i % 2 == 0
                                 ? QStringLiteral("第%1段：我们讨论模型的训练数据，还有 GPU 集群的调度。").arg(i)
                                 : QStringLiteral("Point %1: the scheduler assigns each job to a node, then we check the logs.").arg(i);
        out.push_back({i * 10.0, i * 10.0 + 9.5, std::nullopt, text});
    }
    return out;
}

// Returns once a change to the file would carry another change time than its last one:
// the kernel stamps files from a clock that moves in ticks of a few milliseconds, so two
// changes within one tick carry the same time.
inline void passChangeTime(const QString& path)
{
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
    const QString probe = path + QStringLiteral(".tick");
    const QDeadlineTimer deadline(10'000);
    struct stat touched {};
    do {
        writeFile(probe, "tick");
        ASSERT_EQ(::stat(QFile::encodeName(probe).constData(), &touched), 0);
        ASSERT_FALSE(deadline.hasExpired());
    } while (std::pair(touched.st_ctim.tv_sec, touched.st_ctim.tv_nsec) <= std::pair(file.st_ctim.tv_sec, file.st_ctim.tv_nsec));
    QFile::remove(probe);
}

inline QDateTime utc(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

}  // namespace Fixture
