// slides/slides.json, the slides found in a screen recording: the store's reader and
// writer, and the picture each names, which must stay inside the slides folder.
#include "Library.h"

#include "library/Slides.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

void Fuzz::one(QByteArrayView data)
{
    if (!isJson(data))
        return;
    const QString file = put(u"slides/slides.json"_s, data);
    roundTrip(
        file, [] { return std::optional(store().slides(id)); },
        [](const std::vector<Slide>& slides) { store().saveSlides(slides, id); });
    const QString folder = QFileInfo(store().slidesFolder(id)).absoluteFilePath();
    for (const Slide& slide : store().slides(id)) {
        try {
            const QString picture = store().slideImageURL(slide.file, id);
            check(QFileInfo(picture).absolutePath() == folder, "a slide's picture outside the slides folder",
                  picture.toUtf8());
        } catch (const SessionStoreError&) {
            // a name of another form: refused
        }
    }
}

void Fuzz::seeds(Seeds& out)
{
    std::vector<Slide> slides;
    int index = 0;
    for (const QString& text : canaries()) {
        const double at = 12.5 * index;
        slides.push_back({at, Slides::fileName(index++, at), text});
    }
    store().saveSlides(slides, id);
    out.addFile(store().slidesIndexURL(id));
}
