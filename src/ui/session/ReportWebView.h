#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QQuickItem;
class QQuickWindow;
class SessionPane;

// The recording's web report page inside its summary tab: a self-contained HTML
// file in the recording's folder, shown on the page's own ground. The page is
// loaded again only when the report's stamp changes; its time links play the
// recording; web and mail links the user clicks go to the desktop (one for each
// click or key press in the view: a page's script alone opens nothing outside);
// navigation stays within the page's anchors and this recording's files, and
// nothing is fetched from anywhere else. The view (ReportWebView.qml) hands every
// navigation here.
class ReportWebView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url NOTIFY pageChanged)
    Q_PROPERTY(QString version READ version NOTIFY pageChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY pageChanged)
    // The recording's folder: the page's web profile (made by the view's module) lets
    // nothing else load.
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    // How a navigation started, as the view reports it.
    enum Navigation { linkClicked = 0, typed, formSubmitted, backForward, reload, other, redirect };
    Q_ENUM(Navigation)

    // How long after the user's click or key press in the view an outside address it
    // leads to is opened (a browser's user activation lasts as long).
    static constexpr std::chrono::milliseconds activationSpan{5000};

    // What the web engine, loaded with the first report, needs of the application from its
    // start: shared OpenGL contexts, drawn with OpenGL. Call before the application object.
    static void prepareApplication();
    // The same, with the context every window's shares made aside: Qt would make it inside the
    // application object, loading the OpenGL driver first (Mesa's with its LLVM, tens of
    // milliseconds of the start); it is made on a thread of its own beside the rest of the start
    // instead, and handed to Qt (useSharedContext()) before the first window is made. Call before
    // the application object, then startSharedContext() just after it.
    static void prepareApplicationAside();
    static void startSharedContext();
    // Waits for the context made aside, if one is being made, and hands it to Qt. Before the first
    // window is made, since the platform's OpenGL part is read by the thread until then; a window
    // exposed first and the report's view (before the web engine starts) call it too.
    static void useSharedContext();

    explicit ReportWebView(SessionPane& page);
    ~ReportWebView() override;

    QUrl url() const { return url_; }
    QString version() const { return version_; }
    bool hasPage() const { return !url_.isEmpty(); }
    QString folder() const { return folder_; }

    // The view came on screen with nothing loaded: the current page is asked for. The
    // user's clicks and key presses in `web` (the engine's view) are watched from here on.
    Q_INVOKABLE void attach(QQuickItem* web = nullptr);
    // The user clicked or pressed a key in the view: one outside address may open.
    void userActed();
    // The decision for one navigation of the view: true lets it happen. A time link
    // plays the recording, a web or mail link the user clicked opens on the desktop,
    // and both stay where they are.
    Q_INVOKABLE bool accepts(const QUrl& url, int navigation, bool mainFrame);
    // A link the page asks to open in a new window: the same rules, never a window.
    Q_INVOKABLE void openInNewWindow(const QUrl& url);

    // Written to the app log; nothing is shown and nothing retried.
    Q_INVOKABLE void loadFailed(const QString& error);

    // While the report shows: the page and its stamp from the model, and a load when the stamp differs.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void pageChanged();
    // The view loads `url` (again, when it shows it already).
    void load(const QUrl& url);

private:
    SessionPane& page_;
    QString folder_;
    QUrl url_;
    QString version_;
    QString loaded_;  // the stamp of the last load started; "" before the first
    QPointer<QQuickItem> web_;
    QPointer<QQuickWindow> watched_;
    std::optional<std::chrono::steady_clock::time_point> activation_;  // not yet spent
};
