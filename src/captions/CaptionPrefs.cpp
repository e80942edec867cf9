/*
 * Turns the caption preferences into compact JSON and back, and computes the steps of text size
 * and opacity. Loading goes from the settings value through UTF-8 bytes to a JSON object; a
 * wrongly typed field other than the mode throws Broken, which load() catches to give up the
 * stored values as a whole. Size and opacity are then clamped, and the step methods keep to the
 * same limits. A step returns a changed copy, so storing it takes a separate save().
 */
#include "captions/CaptionPrefs.h"

#include "base/JsonReader.h"
#include "base/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Broken {};

// A missing key and an explicit null count as the same: the field keeps its default and the load
// goes on.
std::optional<QJsonValue> field(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

double number(const QJsonObject& o, const QString& key, double fallback)
{
    const auto v = field(o, key);
    if (!v)
        return fallback;
    if (!v->isDouble())
        throw Broken{};
    return v->toDouble();
}

double hundredths(double x) { return std::round(x * 100) / 100; }  // halves away from zero

}  // namespace

CaptionPrefs CaptionPrefs::load(const std::optional<QByteArray>& stored)
{
    CaptionPrefs prefs;
    if (!stored)
        return prefs;
    QJsonParseError error{};
    const QJsonDocument doc = Json::document(*stored, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return prefs;
    const QJsonObject o = doc.object();
    try {
        prefs.fontSize = number(o, u"fontSize"_s, 24);
        prefs.opacity = number(o, u"opacity"_s, 0.55);
        // The mode is more lenient than the other fields: a wrong type or an unknown name gives
        // both, and the rest of the stored values survive.
        if (const auto v = field(o, u"mode"_s); v && v->isString())
            prefs.mode = TranscriptLanguages::from(v->toString()).value_or(TranscriptLanguage::both);
        if (const auto v = field(o, u"target"_s)) {
            if (!v->isString())
                throw Broken{};
            prefs.target = v->toString();
        }
        if (const auto v = field(o, u"frame"_s)) {
            if (!v->isArray())
                throw Broken{};
            std::vector<double> frame;
            for (const QJsonValue& x : v->toArray()) {
                if (!x.isDouble())
                    throw Broken{};
                frame.push_back(x.toDouble());
            }
            prefs.frame = frame;
        }
        if (const auto v = field(o, u"openWhileRecording"_s)) {
            if (!v->isBool())
                throw Broken{};
            prefs.openWhileRecording = v->toBool();
        }
    } catch (const Broken&) {
        // A fresh object, because prefs may already hold fields read before the broken one.
        return CaptionPrefs{};
    }
    // Numbers out of range are corrected, not rejected: a stored opacity of 5 becomes 0.9, and 0
    // becomes 0.15.
    prefs.opacity = prefs.opacity <= 0.15 ? 0.15 : std::min(prefs.opacity, 0.9);
    prefs.fontSize = prefs.fontSize <= 14 ? 14 : std::min(prefs.fontSize, 48.0);
    return prefs;
}

CaptionPrefs CaptionPrefs::load(const Settings& settings)
{
    const auto v = settings.value(key);
    if (!v)
        return load(std::optional<QByteArray>());
    // A value that isn't a string goes on as empty bytes, which hold no JSON object and so lead to
    // the defaults.
    return load(v->isString() ? std::optional<QByteArray>(v->toString().toUtf8()) : std::optional<QByteArray>(QByteArray()));
}

std::optional<QByteArray> CaptionPrefs::encoded() const
{
    auto finite = [](double x) { return std::isfinite(x); };
    // JSON has no NaN or infinity, and Qt would write null instead; a null inside the frame would
    // make load() discard all the preferences.
    if (!finite(fontSize) || !finite(opacity) || (frame && !std::all_of(frame->begin(), frame->end(), finite)))
        return std::nullopt;
    QJsonObject o{{u"fontSize"_s, fontSize},
                  {u"opacity"_s, opacity},
                  {u"mode"_s, TranscriptLanguages::rawValue(mode)},
                  {u"openWhileRecording"_s, openWhileRecording}};
    // An unset target or frame is left out altogether, which load() reads back as none.
    if (target)
        o.insert(u"target"_s, *target);
    if (frame) {
        QJsonArray a;
        for (double x : *frame)
            a.append(x);
        o.insert(u"frame"_s, a);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void CaptionPrefs::save(const CaptionPrefs& now, const CaptionPrefs& old, Settings& settings)
{
    if (now == old)
        return;
    // The settings file is JSON text: the bytes are kept as their UTF-8 string.
    if (const auto bytes = now.encoded())
        settings.set(key, QString::fromUtf8(*bytes));
    else
        settings.remove(key);
}

CaptionPrefs CaptionPrefs::largerText() const
{
    CaptionPrefs p = *this;
    p.fontSize = std::min(fontSize + 2, 48.0);
    return p;
}

CaptionPrefs CaptionPrefs::smallerText() const
{
    CaptionPrefs p = *this;
    p.fontSize = std::max(fontSize - 2, 14.0);
    return p;
}

CaptionPrefs CaptionPrefs::moreOpaque() const
{
    CaptionPrefs p = *this;
    // Rounding stops binary drift from adding up over repeated steps: 0.7 + 0.1 is
    // 0.7999999999999999 and becomes 0.8. From 0.85 the sum 0.95 is cut to 0.9.
    p.opacity = std::min(hundredths(opacity + 0.1), 0.9);
    return p;
}

CaptionPrefs CaptionPrefs::lessOpaque() const
{
    CaptionPrefs p = *this;
    // The floor is not on the grid of tenths: 0.2 goes down to 0.15, and the next step up from
    // there gives 0.25.
    p.opacity = std::max(hundredths(opacity - 0.1), 0.15);
    return p;
}
