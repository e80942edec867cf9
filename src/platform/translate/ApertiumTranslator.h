#pragma once

#include "platform/translate/Translator.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>

class ApertiumProcess;

// Apertium's shallow-transfer pairs: one resident pipeline per pair in
// null-flush mode, fed one text at a time through its standard input.
class ApertiumTranslator : public QObject, public Translator {
    Q_OBJECT

public:
    explicit ApertiumTranslator(QString modesDir = QStringLiteral("/usr/share/apertium/modes"),
                                QObject* parent = nullptr);
    ~ApertiumTranslator() override;

    QCoro::Task<LanguageStatus> status(QString source, QString target) override;
    std::shared_ptr<TranslationSession> session(const QString& source, const QString& target) override;
    QCoro::Task<> prepareTranslation(QString source, QString target) override;
    QStringList supportedLanguages() override;

    LanguageStatus statusNow(const QString& source, const QString& target) const;
    // Apertium's three-letter code of a language identifier, or none.
    static std::optional<QString> code(const QString& identifier);
    // The installed mode file of the pair, or none.
    std::optional<QString> modeFile(const QString& source, const QString& target) const;
    // The Debian package that brings the pair, or none.
    static std::optional<QString> package(const QString& source, const QString& target);
    // The text of the install hint: "sudo apt install <package>".
    static QString installText(const QString& package);

    // Text in Apertium's stream format and back.
    static QString escaped(const QString& text);
    static QString unescaped(const QString& text);

    int runningPipelines() const { return int(processes_.size()); }

private:
    friend class ApertiumSession;
    ApertiumProcess* process(const QString& mode);

    QString modesDir_;
    QHash<QString, QPointer<ApertiumProcess>> processes_;  // by mode file
};
