#include "platform/ocr/TextRecognizer.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

// GNU OpenMP's, on which Tesseract runs (gomp); declared here, as its header comes with GCC only.
extern "C" void omp_set_max_active_levels(int levels);

struct TextRecognizer::Engine {
    tesseract::TessBaseAPI api;
};

QString TextRecognizer::dataName(const QString& tag)
{
    static const QHash<QString, QString> names = {
        {u"zh-Hans"_s, u"chi_sim"_s}, {u"zh-Hant"_s, u"chi_tra"_s}, {u"en-US"_s, u"eng"_s},
        {u"es-ES"_s, u"spa"_s},       {u"fr-FR"_s, u"fra"_s},       {u"de-DE"_s, u"deu"_s},
        {u"it-IT"_s, u"ita"_s},       {u"pt-BR"_s, u"por"_s},       {u"ja-JP"_s, u"jpn"_s},
        {u"ko-KR"_s, u"kor"_s},       {u"ru-RU"_s, u"rus"_s},       {u"uk-UA"_s, u"ukr"_s},
        {u"th-TH"_s, u"tha"_s},       {u"vi-VN"_s, u"vie"_s},       {u"ar-SA"_s, u"ara"_s},
        {u"tr-TR"_s, u"tur"_s},       {u"id-ID"_s, u"ind"_s},       {u"cs-CZ"_s, u"ces"_s},
        {u"da-DK"_s, u"dan"_s},       {u"nl-NL"_s, u"nld"_s},       {u"nb-NO"_s, u"nor"_s},
        {u"ms-MY"_s, u"msa"_s},       {u"pl-PL"_s, u"pol"_s},       {u"ro-RO"_s, u"ron"_s},
        {u"sv-SE"_s, u"swe"_s},
    };
    return names.value(tag);
}

QString TextRecognizer::dataFolder()
{
    const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        return QString::fromLocal8Bit(prefix);
    return u"/usr/share/tesseract-ocr/5/tessdata"_s;
}

TextRecognizer::TextRecognizer(QStringList languages)
{
    QStringList names;
    for (const QString& tag : languages) {
        const QString name = dataName(tag);
        if (name.isEmpty() || !QFileInfo::exists(dataFolder() + u'/' + name + u".traineddata"_s)) {
            missing_.append(tag);
            continue;
        }
        if (!names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        return;
    auto engine = std::make_unique<Engine>();
    const QByteArray folder = dataFolder().toLocal8Bit();
    const QByteArray joined = names.join(u'+').toLatin1();
    if (engine->api.Init(folder.constData(), joined.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        missing_.append(languages);
        missing_.removeDuplicates();
        return;
    }
    engine->api.SetVariable("debug_file", "/dev/null");
    engine->api.SetPageSegMode(tesseract::PSM_AUTO);
    engine_ = std::move(engine);
}

TextRecognizer::~TextRecognizer()
{
    if (engine_)
        engine_->api.End();
}

bool TextRecognizer::ready() const { return engine_ != nullptr; }

namespace {

bool isHan(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF)
           || (c >= 0x20000 && c <= 0x2FA1F);
}

// The Chinese models put a blank between every two characters; Chinese text has none.
QString joinHan(const QString& line)
{
    const QList<uint> scalars = line.toUcs4();
    QString out;
    for (qsizetype i = 0; i < scalars.size(); ++i) {
        const char32_t c = scalars[i];
        if (c == U' ' && !out.isEmpty() && i + 1 < scalars.size()) {
            const char32_t before = out.toUcs4().back();
            if (isHan(before) && isHan(scalars[i + 1]))
                continue;
        }
        out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

}  // namespace

std::vector<TextRecognizer::Line> TextRecognizer::recognize(const QImage& image)
{
    std::vector<Line> lines;
    if (!engine_ || image.isNull())
        return lines;
    // Grey, and small pictures enlarged: the models read text of about 20 to 40 pixels best.
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.height() < 720)
        grey = grey.scaled(grey.width() * 2, grey.height() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Tesseract's OpenMP teams (of a fixed size, whatever the thread count asked) spin on
    // every core for little gain on one slide: no region of this process runs as a team.
    omp_set_max_active_levels(0);
    tesseract::TessBaseAPI& api = engine_->api;
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(96);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        throw std::runtime_error("the text recognition engine could not read the picture");
    }
    const double w = grey.width();
    const double h = grey.height();
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_TEXTLINE))
                continue;
            std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!utf8)
                continue;
            QString text = QString::fromUtf8(utf8.get());
            while (text.endsWith(u'\n'))
                text.chop(1);
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
            lines.push_back({joinHan(text), it->Confidence(tesseract::RIL_TEXTLINE) / 100.0,
                             QRectF(left / w, top / h, (right - left) / w, (bottom - top) / h)});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}
