/*
 * Builds cache folders from hand-made entry files and checks which words are read back. A body,
 * plain or packed with Brotli, goes behind a header and key, and the file is then written with a
 * chosen age, because the modification time decides between replies to one request.
 */
#include "vocabulary/TypelessDictionary.h"
#include "support/TempHome.h"

#include "support/Testing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <brotli/encode.h>

using namespace Qt::StringLiterals;
using Words = std::vector<TypelessDictionary::Word>;

namespace {

QByteArray compressed(const QByteArray& bytes)
{
    // Goes in as the room available in the buffer and comes back as the bytes written, which the
    // resize below cuts the buffer to.
    size_t size = BrotliEncoderMaxCompressedSize(size_t(bytes.size()));
    QByteArray out(qsizetype(size), '\0');
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, size_t(bytes.size()),
                          reinterpret_cast<const uint8_t*>(bytes.constData()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(qsizetype(size));
    return out;
}

// One entry file as the cache lays it out: 12 bytes, the key length, 8 bytes, the key, the body.
QByteArray entry(const QByteArray& key, const QByteArray& body)
{
    QByteArray out(12, '\x30');
    const quint32 n = quint32(key.size());
    // The key length is little-endian: 300 would be stored as 2c 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xff));
    out.append(QByteArray(8, '\0'));
    return out + key + body;
}

void put(const QString& folder, const QString& name, const QByteArray& bytes, int minutesAgo = 60)
{
    writeFile(folder + u'/' + name, bytes);
    QFile file(folder + u'/' + name);
    file.open(QIODevice::ReadWrite);
    // Set after the content is written, since writing would move the time back to now.
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
}

const QByteArray listKey = "1/0/_dk_https://app.typeless.test https://app.typeless.test https://api.typeless.test/user/dictionary/list?page=1";

}  // namespace

TEST(TypelessDictionary, ReadsTheCachedWordList)
{
    TempHome home;
    const QString folder = home.path(u"cache"_s);
    QDir().mkpath(folder);
    // The same request under two prefixes: the later-modified reply counts.
    put(folder, u"a_0"_s, entry("old " + listKey, compressed(R"({"data":{"words":[{"term":"Stale","auto":true}]}})")), 90);
    // Spaces around a term are trimmed and a blank one is dropped, but the newline stays. A term
    // that is not a string is skipped, and a missing "auto" reads as false.
    put(folder, u"b_0"_s, entry("new " + listKey,
                                 compressed(R"({"data":{"words":[{"term":" Claude ","auto":true},{"term":"  "},)"
                                            R"({"term":"with space"},{"term":"line\n"},{"term":5}]}})")), 10);
    // Another tail, stored without compression and followed by the cache's own records.
    put(folder, u"c_0"_s, entry("x https://api.typeless.test/user/dictionary/list?page=2",
                                 R"({"words":[{"term":"claude"},{"term":"GPT","auto":false}]})" "\x00\x01}garbage"));
    // The same path with a query in place of a page number is not taken as part of the list.
    put(folder, u"d_0"_s, entry("x https://api.typeless.test/user/dictionary/list?query=a", R"({"words":[{"term":"Q"}]})"));
    // As long as the fixed header alone, with a length field that points far beyond the file.
    put(folder, u"e_0"_s, QByteArray(24, 'x'));
    put(folder, u"f_0"_s, entry("https://elsewhere.test/other", R"({"words":[{"term":"Foreign"}]})"));
    QByteArray runsOn = entry(listKey, "");
    // The file has 137 bytes, so the low length byte alone can hold its size. Counted from offset
    // 24, such a key would run past the end.
    runsOn[12] = char(runsOn.size());  // a key that reaches the end of the file
    put(folder, u"g_0"_s, runsOn);

    // "claude" from the second page is missing because it repeats "Claude" in another case, and
    // the first spelling stays.
    EXPECT_EQ(TypelessDictionary::read(folder),
              (Words{{u"Claude"_s, true}, {u"with space"_s, false}, {u"line\n"_s, false}, {u"GPT"_s, false}}));
    EXPECT_TRUE(TypelessDictionary::read(home.path(u"missing"_s)).empty());
}

TEST(TypelessDictionary, TheFirstObjectThatParsesDecides)
{
    TempHome home;
    const QString folder = home.path(u"cache"_s);
    QDir().mkpath(folder);
    // The empty list under "data" wins over the filled one beside it, so "Top" is not read.
    put(folder, u"a"_s, entry(listKey, R"({"data":{"words":[]},"words":[{"term":"Top"}]})"));
    // The first object has no words, and the one after it is not tried. The page differs from the
    // other entry's, so neither reply replaces the other.
    put(folder, u"b"_s, entry("z https://api.typeless.test/user/dictionary/list?page=9",
                               R"({"other":1} {"words":[{"term":"Later"}]})"));
    EXPECT_TRUE(TypelessDictionary::read(folder).empty());
}

TEST(TypelessDictionary, AvailableOnlyWhereTheCacheIs)
{
    TempHome home;
    EXPECT_FALSE(TypelessDictionary::isAvailable());
    // An empty folder is enough, and it must not exist before the first check.
    QDir().mkpath(TypelessDictionary::defaultURL());
    EXPECT_TRUE(TypelessDictionary::isAvailable());
}
