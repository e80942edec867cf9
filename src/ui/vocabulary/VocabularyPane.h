#pragma once

#include "app/model/AppModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The vocabulary page's state behind its header: the one-line notice, and the
// word-list imports and exports. The view runs the open and save panels and
// hands the chosen path to one operation here.
class VocabularyPane : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool typelessAvailable READ typelessAvailable NOTIFY typelessAvailableChanged)
    Q_PROPERTY(QString importMessage READ importMessage CONSTANT)
    Q_PROPERTY(QStringList importExtensions READ importExtensions CONSTANT)

public:
    explicit VocabularyPane(AppModel& model, QObject* parent = nullptr);

    QString notice() const { return notice_.value_or(QString()); }
    bool hasNotice() const { return notice_.has_value(); }
    // Asked each time the page is shown: the outside app's cache may have appeared.
    bool typelessAvailable() const;
    QString importMessage() const;
    QStringList importExtensions() const;
    Q_INVOKABLE QString exportName(bool csv) const;  // "Orlatch 词库.csv" / ".txt"

    QString fullNotice() const;
    void reportAdded(int count);

    Q_INVOKABLE void importFile(const QString& path);
    Q_INVOKABLE void importTypeless();
    Q_INVOKABLE void importTypeless(const QString& folder);
    Q_INVOKABLE void exportList(const QString& path, bool csv);
    // A cancelled panel changes nothing; the view calls nothing then.

signals:
    void noticeChanged();
    void typelessAvailableChanged();

private:
    void setNotice(const QString& text);

    AppModel& model_;
    std::optional<QString> notice_;
};
