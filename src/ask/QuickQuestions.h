#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

class Settings;

// A ready-made question about a recording, sent with one click.
struct QuickQuestion {
    QString label;
    QString question;
    bool custom = false;

    QString id() const;  // "b:" or "c:" followed by the question
    bool operator==(const QuickQuestion&) const = default;
};

// The five built-in questions and up to eight the user saved, shared by all recordings.
class QuickQuestions {
    Q_DECLARE_TR_FUNCTIONS(QuickQuestions)

public:
    static inline const QString key = QStringLiteral("OrlatchQuickQuestions");
    static constexpr int savedLimit = 8;

    static std::vector<QuickQuestion> builtIns();
    static std::vector<QuickQuestion> all(const QStringList& saved);
    static bool canAdd(const QString& question, const QStringList& saved);
    static QStringList add(const QString& question, const QStringList& saved);
    static QStringList remove(const QString& question, const QStringList& saved);
    static QStringList load(const Settings& settings);
    static void save(const QStringList& saved, Settings& settings);
};
