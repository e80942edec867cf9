// The app's sound goes over its own connection to the sound server (SoundServer) only: Qt
// Multimedia's sound devices bring Qt 6.4's PulseAudio backend, whose sink, when the server goes
// mid-write, keeps its loop's lock and then waits for that loop's thread for ever, holding the
// thread that used it.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Uses of Qt's sound devices: the C++ classes, and the QML types that make them.
QStringList usesOfQtsSound(const QString& source, bool qml)
{
    static const QRegularExpression cpp(uR"(^(?!\s*//).*?\b(QAudioSink|QAudioSource|QMediaDevices|QSoundEffect|QAudioOutput|QAudioInput)\b)"_s,
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression view(uR"(^(?!\s*//).*?\b(MediaDevices|SoundEffect|AudioOutput|AudioInput)\s*\{)"_s,
                                         QRegularExpression::MultilineOption);
    QStringList out;
    for (auto it = (qml ? view : cpp).globalMatch(source); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

}  // namespace

TEST(SoundSources, TheFormsThatUseQtsSoundAreFound)
{
    const struct {
        const char* code;
        bool qml;
        int found;
    } cases[] = {
        {"auto* sink = new QAudioSink(device, format, this);", false, 1},
        {"const QAudioDevice d = QMediaDevices::defaultAudioOutput();", false, 1},
        {"#include <QSoundEffect>", false, 1},
        {"    // Qt's QAudioSink is not used here", false, 0},
        {"SoundOutput output(48000, 2, 12000);", false, 0},
        {"MediaPlayer { audioOutput: AudioOutput { volume: 1 } }", true, 1},
        {"SoundEffect { source: \"tick.wav\" }", true, 1},
        {"Item { property var devices: MediaDevices {} }", true, 1},
        {"PlainText { text: \"AudioOutput\" }", true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usesOfQtsSound(QString::fromUtf8(c.code), c.qml).size(), c.found) << c.code;
}

TEST(SoundSources, TheAppsSourcesLeaveQtsSoundDevicesAlone)
{
    QStringList found;
    bool read = false;
    for (QDirIterator it(QStringLiteral(ORLATCH_SOURCE_DIR), {u"*.cpp"_s, u"*.h"_s, u"*.qml"_s}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        read = read || file.fileName().endsWith(u"/platform/audio/SoundOutput.h"_s);
        const bool qml = file.fileName().endsWith(u".qml"_s);
        for (const QString& use : usesOfQtsSound(QString::fromUtf8(file.readAll()), qml))
            found << file.fileName() + u": "_s + use;
    }
    EXPECT_TRUE(read) << "the sources were not found under " << ORLATCH_SOURCE_DIR;
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
