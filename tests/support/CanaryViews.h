#pragma once

// What a view test checks of a view over the canary library (support/CanaryLibrary.h):
// every popup opens without a crash, each text that holds a canary draws it as its
// characters, and nothing is fetched for the images in them.

#include "support/Canaries.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <functional>
#include <vector>

#include "support/Testing.h"

namespace canaries {

// Every address a QML engine asks its network for (images in rich text among
// them), recorded before the request leaves. Set on the engine before it loads.
class RequestLog : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new Manager(*this, parent); }

    QList<QUrl> requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }
    // The requests for the canary's remote image, as "host:port/path".
    QStringList toCanaryHost() const
    {
        QStringList out;
        for (const QUrl& url : requests())
            if (url.host() == remoteHost && url.port() == remotePort)
                out << url.toString();
        return out;
    }

private:
    class Manager : public QNetworkAccessManager {
    public:
        Manager(RequestLog& log, QObject* parent) : QNetworkAccessManager(parent), log_(log) {}

    protected:
        QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
        {
            {
                QMutexLocker lock(&log_.mutex_);
                log_.requests_.append(request.url());
            }
            return QNetworkAccessManager::createRequest(op, request, data);
        }

    private:
        RequestLog& log_;
    };

    mutable QMutex mutex_;  // engines create their managers on their loader threads
    QList<QUrl> requests_;
};

// A text drawn under an item: what it holds and how it reads it.
struct DrawnText {
    QString text;
    int format = Qt::PlainText;
    QString objectName;  // the item's, else its nearest named parent's
};

inline QString nearestObjectName(const QQuickItem* item)
{
    for (; item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            return item->objectName();
    return {};
}

// The visible texts under `root` (a window's content item holds its open popups).
inline void drawnTexts(QQuickItem* root, std::vector<DrawnText>& out)
{
    if (!root->isVisible())
        return;
    if (root->inherits("QQuickText") || root->inherits("QQuickTextEdit") || root->inherits("QQuickTextInput")) {
        const QVariant format = root->property("textFormat");
        out.push_back({root->property("text").toString(), format.isValid() ? format.toInt() : int(Qt::PlainText),
                       nearestObjectName(root)});
    }
    for (QQuickItem* child : root->childItems())
        drawnTexts(child, out);
}
inline std::vector<DrawnText> drawnTexts(QQuickWindow& window)
{
    std::vector<DrawnText> out;
    drawnTexts(window.contentItem(), out);
    return out;
}

// The text as typed: without what views add to show a name (isolates around it, the
// closing of a direction override in it; base/ShownNames.h).
inline QString asTyped(QString text)
{
    text.remove(QChar(0x2068)).remove(QChar(0x2069));
    text.replace(u"\u202E\u202C"_s, u"\u202E"_s).replace(u"\u202D\u202C"_s, u"\u202D"_s);
    return text;
}

// The texts that hold canary markup and would read it, each as "objectName «text»".
inline QStringList markupRead(QQuickWindow& window)
{
    QStringList out;
    for (const DrawnText& t : drawnTexts(window))
        if (t.format != Qt::PlainText && (t.text.contains(u"<b>"_s) || t.text.contains(u"<img"_s)))
            out << t.objectName + u" «"_s + t.text + u'»';
    return out;
}

// Whether a text under the window shows the canary as its characters.
inline bool shows(QQuickWindow& window, const QString& canary)
{
    for (const DrawnText& t : drawnTexts(window))
        if (t.format == Qt::PlainText && asTyped(t.text).contains(canary))
            return true;
    return false;
}

// Every popup (menus, submenus, sheets) in the QObject tree under `root`.
inline void popupsUnder(QObject* root, QList<QObject*>& out)
{
    for (QObject* child : root->children()) {
        if (child->inherits("QQuickPopup") && !out.contains(child))
            out << child;
        popupsUnder(child, out);
    }
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (child->parent() != root)
                popupsUnder(child, out);
}

// Whether the popup stands on a shown item of a window: a menu of a row that is not on
// screen, or one of a page that is hidden, has nowhere to open.
inline bool canOpen(QObject* popup)
{
    const auto* parent = popup->property("parent").value<QQuickItem*>();
    return parent && parent->window() && parent->isVisible();
}

// Opens each popup under `root` in turn, a submenu while its menu is open, and hands
// it to `check` while it is open, then closes it. One that does not open is a failure.
inline void eachPopup(QObject* root, const std::function<void(QObject* popup)>& check)
{
    QList<QObject*> popups;
    popupsUnder(root, popups);
    const std::function<void(QObject*)> visit = [&](QObject* popup) {
        const QString name = popup->objectName().isEmpty() ? QString::fromLatin1(popup->metaObject()->className())
                                                            : popup->objectName();
        QMetaObject::invokeMethod(popup, "open");
        if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 10'000)) {
            ADD_FAILURE() << name.toStdString() << " did not open";
            return;
        }
        check(popup);
        // A submenu opens beside its item in the open menu.
        const int count = popup->property("count").toInt();
        for (int i = 0; popup->inherits("QQuickMenu") && i < count; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            QObject* sub = item ? item->property("subMenu").value<QObject*>() : nullptr;
            if (sub && item->isEnabled() && item->isVisible()) {
                sub->setProperty("parent", QVariant::fromValue(item));
                visit(sub);
            }
        }
        QMetaObject::invokeMethod(popup, "close");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 10'000))
            << name.toStdString() << " did not close";
    };
    for (QObject* popup : popups)
        if (!popup->property("parentMenu").value<QObject*>() && canOpen(popup))
            visit(popup);
}

// The checks of a view showing canaries, once its popups have all been opened:
// no text read markup, each of `shown` was drawn as its characters somewhere,
// and nothing asked the canary's remote host for its image.
inline void expectCanariesPlain(QQuickWindow& window, QObject* root, const RequestLog& requests,
                                const QStringList& shown = withMarkup)
{
    QStringList read = markupRead(window);
    QStringList seen;
    const auto look = [&] {
        read += markupRead(window);
        for (const QString& c : shown)
            if (!seen.contains(c) && shows(window, c))
                seen << c;
    };
    // Lists and loaders build a little later.
    (void)QTest::qWaitFor([&] {
        look();
        return seen.size() == shown.size();
    }, 10'000);
    eachPopup(root, [&](QObject*) { look(); });
    read.removeDuplicates();
    EXPECT_TRUE(read.isEmpty()) << read.join(u'\n').toStdString();
    for (const QString& c : shown)
        EXPECT_TRUE(seen.contains(c)) << "never shown as its characters: " << c.toStdString();

    QCoreApplication::processEvents();
    EXPECT_TRUE(requests.toCanaryHost().isEmpty()) << requests.toCanaryHost().join(u", "_s).toStdString();
}

}  // namespace canaries
