#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Text recognition on a still picture through Tesseract. One recognizer holds one
// engine, which takes a while to start; it is used from one thread at a time (its
// owner's own queue). Languages are given as tags ("zh-Hans", "en-US", "vi-VN"):
// those whose trained data is installed are read; the rest read as no text.
class TextRecognizer {
public:
    struct Line {
        QString text;
        double confidence = 0;  // 0 to 1
        QRectF box;             // normalised to the picture, origin at the top left
    };

    explicit TextRecognizer(QStringList languages);
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // Tags asked for whose trained data is not installed (or that name no known language).
    const QStringList& missingLanguages() const { return missing_; }
    // False when no asked language can be read: every picture then reads as no lines.
    bool ready() const;

    // The picture's text lines in reading order. Throws std::runtime_error when the engine fails.
    std::vector<Line> recognize(const QImage& image);

    // The Tesseract data name of a tag ("chi_sim" for "zh-Hans"), or empty.
    static QString dataName(const QString& tag);
    // The folder Tesseract reads trained data from.
    static QString dataFolder();

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    QStringList missing_;
};
