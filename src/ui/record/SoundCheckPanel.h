#pragma once

#include "recording/AudioCapture.h"
#include "recording/SoundCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class SoundChecker;

// The listen check before a recording: one level bar and note per source the
// next recording would use, the echo warning, and how long the free disk room
// lasts. The checker does the listening; this panel starts it while shown,
// hands it the sources and reads the free room every 30 s.
class SoundCheckPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(QString estimateText READ estimateText NOTIFY diskChanged)
    Q_PROPERTY(QString diskWarning READ diskWarning NOTIFY diskChanged)
    Q_PROPERTY(bool showSystem READ showSystem NOTIFY changed)
    Q_PROPERTY(bool showMic READ showMic NOTIFY changed)
    Q_PROPERTY(bool showEcho READ showEcho NOTIFY changed)
    Q_PROPERTY(bool echoVisible READ echoVisible NOTIFY changed)
    Q_PROPERTY(QString systemLabel READ systemLabel NOTIFY changed)
    Q_PROPERTY(double labelWidth READ labelWidth NOTIFY changed)
    Q_PROPERTY(double systemLevel READ systemLevel NOTIFY levelsChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY levelsChanged)
    Q_PROPERTY(QString systemNote READ systemNoteText NOTIFY changed)
    Q_PROPERTY(QString micNote READ micNoteText NOTIFY changed)
    Q_PROPERTY(bool systemNoteWarns READ systemNoteWarns NOTIFY changed)
    Q_PROPERTY(bool micNoteWarns READ micNoteWarns NOTIFY changed)
    Q_PROPERTY(bool systemMeter READ systemMeter NOTIFY changed)
    Q_PROPERTY(bool micMeter READ micMeter NOTIFY changed)
    Q_PROPERTY(bool systemLoud READ systemLoud NOTIFY changed)
    Q_PROPERTY(bool micLoud READ micLoud NOTIFY changed)

public:
    SoundCheckPanel(SoundChecker& checker, QString libraryRoot, QObject* parent = nullptr);
    ~SoundCheckPanel() override;

    void setSetup(const AudioCapture::Sources& sources, bool screen);
    const AudioCapture::Sources& setup() const { return setup_; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void restart();  // "继续试听"
    Q_INVOKABLE void readDisk();

    bool running() const;
    bool expired() const;
    QString failureText() const;
    QString estimateText() const;
    QString diskWarning() const;
    bool showSystem() const { return setup_.systemAudio; }
    bool showMic() const { return setup_.microphone; }
    bool showEcho() const { return setup_.systemAudio && setup_.microphone; }
    bool echoVisible() const;
    QString systemLabel() const;
    double labelWidth() const;
    // The label column for these labels as drawn: the widest, rounded up, plus 6; 48 to 180.
    static double labelWidth(const QStringList& labels);
    double systemLevel() const;
    double micLevel() const;
    QString systemNoteText() const;
    QString micNoteText() const;
    bool systemNoteWarns() const;
    bool micNoteWarns() const;
    bool systemMeter() const;
    bool micMeter() const;
    bool systemLoud() const;
    bool micLoud() const;

    static QString noteText(const SoundCheck::Note& note, bool microphone);
    static bool noteWarns(const SoundCheck::Note& note, bool microphone);

    // The free room of the library's volume; replaceable by tests.
    std::function<qint64(const QString&)> freeBytes;
    qint64 lastFreeBytes() const { return freeBytes_; }

signals:
    void changed();
    void levelsChanged();
    void diskChanged();

private:
    QString shownNote(const std::optional<SoundCheck::Note>& note, bool microphone) const;

    SoundChecker& checker_;
    QString root_;
    AudioCapture::Sources setup_;
    bool screen_ = false;
    bool shown_ = false;
    qint64 freeBytes_;
    QTimer poll_;
};
