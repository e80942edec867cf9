#pragma once

#include "ui/session/commands/PageDialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The page's questions in its window: the window's alert for messages and buttons,
// the desktop portal's save dialog, and, where the desktop has no portal, the save
// dialog of the page's own view (SaveDialogHost.qml binds to the request here).
class WindowDialogs : public QObject, public PageDialogs {
    Q_OBJECT
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY savingChanged)
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY savingChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY savingChanged)

public:
    using Asker = std::function<void(const QString&, const QString&, const QStringList&, std::function<void(int)>)>;
    // How the portal is asked; tests give another bus.
    using Portal = std::function<void(const SaveRequest&, std::function<void(std::optional<QString>)> chosen,
                                      std::function<void()> unavailable)>;

    explicit WindowDialogs(Asker asker, QObject* parent = nullptr);

    void ask(const QString& message, const QString& informative, const QStringList& buttons,
             std::function<void(int)> answered) override;
    void chooseSaveFile(const SaveRequest& request, std::function<void(std::optional<QString>)> chosen) override;
    void openAddress(const QString& address) override;

    // The portal on the session bus by default; none: always the view's own dialog.
    void setPortal(Portal portal) { portal_ = std::move(portal); }
    static Portal sessionPortal(std::function<QString()> parentWindow = {});

    bool saving() const { return pending_.has_value(); }
    // The view's dialog draws its title on one line of its own width: a short one, "保存 Markdown".
    QString saveTitle() const;
    QUrl suggestedFile() const;
    QStringList nameFilters() const;

    // The view's dialog closed with a file, or without one.
    Q_INVOKABLE void finishSave(const QUrl& file);
    Q_INVOKABLE void cancelSave();

    // "Markdown", "纯文本", "字幕"… for an extension.
    static QString typeName(const QString& extension);

signals:
    void savingChanged();

private:
    void showOwnDialog(const SaveRequest& request, std::function<void(std::optional<QString>)> chosen);

    Asker asker_;
    Portal portal_;
    struct Pending {
        SaveRequest request;
        std::function<void(std::optional<QString>)> chosen;
    };
    std::optional<Pending> pending_;
};
