/*
 * Turns a slide's file path into an image address and serves the picture when Qt Quick asks for
 * that address. source() writes the size and path into the address and parse() reads them back, so
 * the two must change together. Both apply the same file check. A request becomes a response
 * object that decodes on the background pool and signals when it is done.
 */
#include "ui/session/slides/SlideImages.h"
#include "base/BackgroundPool.h"

#include "library/Slides.h"
#include "slides/SlideThumbnails.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// The folder directly above the file must be "slides": a file in /a/slides/old/ is refused, and so
// is a relative path.
bool isSlideImage(const QString& file)
{
    const QFileInfo info(file);
    return info.isAbsolute() && Slides::isFileName(info.fileName()) && info.dir().dirName() == u"slides"_s;
}

class SlideImageResponse : public QQuickImageResponse, public QRunnable {
public:
    // Qt Quick disposes of the response after it finishes, so the pool must not delete it as well.
    SlideImageResponse(QString file, int pixels) : file_(std::move(file)), pixels_(pixels) { setAutoDelete(false); }

    QQuickTextureFactory* textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(image_); }

    void run() override
    {
        if (!file_.isEmpty())
            image_ = SlideThumbnails::image(file_, pixels_);
        // Sent even when there is no picture, because the requester waits for this signal.
        emit finished();
    }

private:
    QString file_;
    int pixels_;
    QImage image_;
};

}  // namespace

void SlideImages::install(QQmlEngine& engine)
{
    if (!engine.imageProvider(providerId))
        engine.addImageProvider(providerId, new SlideImages);
}

QUrl SlideImages::source(const QString& file, int pixels)
{
    if (!isSlideImage(file))
        return {};
    QUrl url;
    url.setScheme(u"image"_s);
    url.setHost(providerId);
    // The URL-safe alphabet has no slash, so the encoded path stays one segment after the size.
    url.setPath(u'/' + QString::number(pixels) + u'/'
                + QString::fromLatin1(file.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
    return url;
}

std::pair<QString, int> SlideImages::parse(const QString& id)
{
    const qsizetype slash = id.indexOf(u'/');
    bool ok = false;
    const int pixels = id.left(slash).toInt(&ok);
    // Without a slash, left(-1) returns the whole string, which could still parse as a number; the
    // slash test catches that. Sizes above the gallery's are refused too.
    if (slash < 0 || !ok || pixels <= 0 || pixels > SlideThumbnails::galleryPixels)
        return {QString(), 0};
    // Without the abort flag Qt skips invalid characters and would decode a damaged address into
    // some other path.
    const auto decoded = QByteArray::fromBase64Encoding(id.mid(slash + 1).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {QString(), 0};
    const QString file = QString::fromUtf8(*decoded);
    if (!isSlideImage(file))
        return {QString(), 0};
    return {file, pixels};
}

QQuickImageResponse* SlideImages::requestImageResponse(const QString& id, const QSize&)
{
    const auto [file, pixels] = parse(id);
    auto* response = new SlideImageResponse(file, pixels);
    backgroundPool()->start(response);
    return response;
}
