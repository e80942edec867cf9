#include "ui/kit/Theme.h"

#include "core/L10n.h"
#include "ui/kit/DesktopAppearance.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QQmlEngine>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QColor hex(QRgb rgb) { return QColor::fromRgb(rgb); }
QColor rgba(double r, double g, double b, double a) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
QColor grey(double w, double a) { return rgba(w, w, w, a); }
const QColor white = QColor(Qt::white);

// Sizes are logical pixels; halves (11.5) survive only as points at the screen's density.
void setSize(QFont& font, double size)
{
    if (size == std::floor(size)) {
        font.setPixelSize(int(size));
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(size * 72.0 / (dpi > 0 ? dpi : 96.0));
}

// The weights a family's upright faces have.
std::vector<int> uprightWeights(const QString& family)
{
    std::vector<int> weights;
    for (const QString& style : QFontDatabase::styles(family))
        if (!QFontDatabase::italic(family, style))
            weights.push_back(QFontDatabase::weight(family, style));
    return weights;
}

// The weights Qt would pick for `wanted` among a family's faces: the nearest, in tenths of the difference.
std::set<int> nearest(const std::vector<int>& weights, int wanted)
{
    std::set<int> best;
    int distance = std::numeric_limits<int>::max();
    for (const int w : weights) {
        const int d = std::abs(wanted - w) / 10;
        if (d < distance) {
            best.clear();
            distance = d;
        }
        if (d == distance)
            best.insert(w);
    }
    return best;
}

// Whether a Medium text in `font` is drawn with the faces a Regular one is: in every family it may be drawn with (its
// own, and each that writes a writing system its first family does not, where Qt falls back), the face nearest to
// Medium is the one nearest to Regular. Qt makes its own bold only from Bold up.
bool mediumDrawsAsRegular(const QFont& font)
{
    QFont regular = font;
    regular.setWeight(QFont::Normal);
    QStringList own = font.families();
    own.prepend(QFontInfo(regular).family());
    const QList<QFontDatabase::WritingSystem> written = QFontDatabase::writingSystems(own.constFirst());
    for (const QString& family : QFontDatabase::families()) {
        const bool reached = own.contains(family) || std::ranges::any_of(QFontDatabase::writingSystems(family), [&](auto ws) {
                                 return ws != QFontDatabase::Any && !written.contains(ws);
                             });
        if (!reached)
            continue;
        const std::vector<int> weights = uprightWeights(family);
        const std::set<int> asRegular = nearest(weights, QFont::Normal);
        if (asRegular.size() > 1 || asRegular != nearest(weights, QFont::Medium))
            return false;
    }
    return true;
}

// Qt keeps a font engine and a glyph cache for each weight, also where two weights draw the same faces: where a
// font's faces have no Medium (DejaVu Sans, WenQuanYi Micro Hei), a Medium text is asked for as Regular, the same
// outlines with one engine and one glyph cache fewer on each thread that draws them.
void setWeight(QFont& font, int weight)
{
    font.setWeight(QFont::Weight(weight));
    if (weight != QFont::Medium)
        return;
    static QMutex mutex;
    static QHash<QString, bool> regularFaces;
    const QString key = font.family() + u'\n' + font.families().join(u'\n');
    const QMutexLocker lock(&mutex);
    auto known = regularFaces.constFind(key);
    if (known == regularFaces.cend())
        known = regularFaces.insert(key, mediumDrawsAsRegular(font));
    if (*known)
        font.setWeight(QFont::Normal);
}

bool digitsEqualWidth(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(u'0');
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (std::abs(metrics.horizontalAdvance(QChar(d)) - zero) > 0.01)
            return false;
    return true;
}

}  // namespace

Theme::Theme(QObject* parent) : QObject(parent) {}

Theme* Theme::instance()
{
    static Theme* theme = new Theme(qApp);
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    Theme* theme = instance();
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    theme->followDesktop();
    return theme;
}

void Theme::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    emit appearanceChanged();
}

void Theme::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    emit motionChanged();
}

void Theme::followDesktop()
{
    if (following_)
        return;
    following_ = true;
    // Only a session bus that is there: asking for one that is not could start a bus of its own.
    // Without one the X11 desktop's settings still count.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool bus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
                     || (!runtime.isEmpty() && QFileInfo(runtime + u"/bus"_s).exists());
    auto* appearance = new DesktopAppearance(bus ? QDBusConnection::sessionBus() : QDBusConnection(u"none"_s), this);
    connect(appearance, &DesktopAppearance::darkChanged, this, &Theme::setDark);
    connect(appearance, &DesktopAppearance::reduceMotionChanged, this, &Theme::setReduceMotion);
    // Its first answers come on the event loop, as changes.
}

QColor Theme::brand() const { return dynamicColor(hex(0xE5483B), hex(0xFF6354)); }
QColor Theme::brandDeep() const { return dynamicColor(hex(0xB4441C), hex(0xE58A5C)); }
QColor Theme::brandText() const { return dynamicColor(hex(0x9F3914), hex(0xF0A57F)); }
QColor Theme::brandSoft() const { return dynamicColor(hex(0xF5E7DF), alpha(hex(0xE58A5C), 0.14)); }
QColor Theme::ink() const { return dynamicColor(hex(0x1C1B19), hex(0xECE8E1)); }
QColor Theme::onInk() const { return dynamicColor(white, hex(0x1C1B19)); }
QColor Theme::success() const { return dynamicColor(hex(0x3A8A4A), hex(0x4CBE64)); }
QColor Theme::danger() const { return dynamicColor(hex(0xD70015), hex(0xFF453A)); }
QColor Theme::track() const { return dynamicColor(grey(0, 0.04), grey(1, 0.05)); }
QColor Theme::fill() const { return dynamicColor(rgba(0.16, 0.12, 0.08, 0.08), grey(1, 0.10)); }
QColor Theme::hover() const { return dynamicColor(grey(0, 0.045), grey(1, 0.07)); }
QColor Theme::selection() const { return dynamicColor(hex(0xE7E3DC), hex(0x34322E)); }
QColor Theme::line() const { return dynamicColor(rgba(0.16, 0.12, 0.08, 0.10), rgba(1.0, 0.96, 0.90, 0.10)); }
QColor Theme::lineSoft() const { return dynamicColor(rgba(0.16, 0.12, 0.08, 0.06), rgba(1.0, 0.96, 0.90, 0.06)); }
QColor Theme::switchOff() const { return dynamicColor(grey(0, 0.14), grey(1, 0.18)); }
QColor Theme::surface() const { return dynamicColor(white, hex(0x2A2926)); }
QColor Theme::background() const { return dynamicColor(hex(0xFBFAF8), hex(0x1E1D1B)); }
QColor Theme::sidebar() const { return dynamicColor(hex(0xF3F1ED), hex(0x252421)); }
QColor Theme::textSecondary() const { return dynamicColor(hex(0x55524C), hex(0xB3ADA3)); }
QColor Theme::textTertiary() const { return dynamicColor(hex(0x8F8A82), hex(0x857F76)); }
QColor Theme::textFaint() const { return dynamicColor(hex(0xB9B4AB), hex(0x5D5952)); }
// Linux has no label colours of its own that follow this appearance: the main text and the secondary text serve.
QColor Theme::label() const { return ink(); }
QColor Theme::secondaryLabel() const { return textSecondary(); }

QFont Theme::system(double size, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    setSize(font, size);
    setWeight(font, weight);
    return font;
}

QFont Theme::monoDigits(double size, int weight)
{
    QFont font = system(size, weight);
    // No font features in this Qt: where the system font's figures differ in width, a face whose do not.
    static const bool systemEqual = digitsEqualWidth(system(13));
    if (!systemEqual) {
        font.setFamilies({u"DejaVu Sans"_s, u"Noto Sans Mono"_s, u"monospace"_s});
        setWeight(font, weight);
    }
    return font;
}

QFont Theme::monospace(double size, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setSize(font, size);
    setWeight(font, weight);
    return font;
}

QFont Theme::serif(double size, int weight)
{
    QFont font;
    if (L10n::isEnglish()) {
        font.setFamilies({u"DejaVu Serif"_s, u"Noto Serif"_s, u"serif"_s});
        font.setStyleHint(QFont::Serif);
    } else {
        font.setFamilies({u"Noto Serif CJK SC"_s, u"Noto Serif CJK"_s, u"serif"_s});
        font.setStyleHint(QFont::Serif);
    }
    setSize(font, size);
    setWeight(font, weight);
    return font;
}

QFont Theme::pageTitle() const
{
    static const QFont font = serif(30, Semibold);
    return font;
}

QColor Theme::alpha(const QColor& color, double opacity)
{
    QColor c = color;
    c.setAlphaF(float(color.alphaF() * opacity));
    return c;
}

QColor Theme::seriesColor(const QString& name)
{
    static const QRgb palette[] = {0xE5483B, 0xE08A2E, 0xC9A227, 0x5FA35B, 0x3A9A9A, 0x4A7FD0, 0x7D5FC8, 0xC2569B};
    quint64 hash = 0;  // wraps, as a running hash may
    for (const char32_t scalar : name.toUcs4())
        hash = hash * 31 + scalar;
    return hex(palette[hash % std::size(palette)]);
}
