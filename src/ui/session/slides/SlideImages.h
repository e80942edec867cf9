#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

// The slide pictures of the page's views at their fixed sizes, decoded off the main
// thread through the shared thumbnail cache: "image://orlatchslides/<pixels>/<the file's path, base64url>".
// Only a slide image (a name of the collector's form in a recording's slides folder)
// is served; anything else gives no picture.
class SlideImages : public QQuickAsyncImageProvider {
public:
    static inline const QString providerId = QStringLiteral("orlatchslides");

    // The provider on the engine, once.
    static void install(QQmlEngine& engine);
    // The address of a slide image at a size; empty for a file that is no slide image.
    static QUrl source(const QString& file, int pixels);
    // The file and size an address names; an empty file when it names no slide image.
    static std::pair<QString, int> parse(const QString& id);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};
