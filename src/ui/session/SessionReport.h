#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

Q_MOC_INCLUDE("base/RowListModel.h")

class RowListModel;
class SessionPane;

// The recording's web report as its page shows it: the card that offers to build
// one for an online recording with a summary, the report's status (the running
// job's steps, its failure, or the spelling corrections it offers), the notice that
// the report predates the summary, and which page file the report view shows.
class SessionReport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool cardShown READ cardShown NOTIFY changed)
    // "none", "progress", "error" or "corrections".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QStringList steps READ steps CONSTANT)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    // "报告：<status>", the progress line shown on the other tabs.
    Q_PROPERTY(QString compactLine READ compactLine NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(RowListModel* corrections READ corrections CONSTANT)
    Q_PROPERTY(QString correctionsTitle READ correctionsTitle NOTIFY changed)
    Q_PROPERTY(bool canAddCorrections READ canAddCorrections NOTIFY changed)
    Q_PROPERTY(bool staleShown READ staleShown NOTIFY changed)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)

public:
    explicit SessionReport(SessionPane& page);

    bool cardShown() const { return cardShown_; }
    QString status() const { return status_; }
    QStringList steps() const;
    int step() const { return step_; }
    QString detail() const { return detail_; }
    QString compactLine() const;
    QString errorText() const { return errorText_; }
    RowListModel* corrections() const { return corrections_; }
    QString correctionsTitle() const;
    bool canAddCorrections() const;
    bool staleShown() const { return staleShown_; }
    bool hasReport() const { return hasReport_; }

    // "整理报告": the report job, unless the stored report is current; the page is not opened.
    Q_INVOKABLE void generate();
    // Ticks or unticks one correction of the card (by its misheard writing).
    Q_INVOKABLE void toggleCorrection(const QString& wrong);
    // "加进替换规则": the ticked corrections, and only those, become replacement rules.
    Q_INVOKABLE void addCorrections();
    Q_INVOKABLE void dismissCorrections();

    // Read again from the recording's files (report.json, summary.md) and the rules.
    void refresh();
    // What follows the model's job and error tables and the page, over what the files said.
    void refreshJobs();

signals:
    void changed();

private:
    void showCorrections();

    SessionPane& page_;
    RowListModel* corrections_;
    // From the files, as last read.
    bool hasReport_ = false;
    bool hasSummary_ = false;
    bool current_ = false;
    std::vector<std::pair<QString, QString>> pending_;  // (wrong, right)
    QSet<QString> skipped_;
    // Shown.
    bool cardShown_ = false;
    QString status_ = QStringLiteral("none");
    int step_ = 0;
    QString detail_;
    QString errorText_;
    bool staleShown_ = false;
};
