#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The spacing steps, in logical pixels.
class ThemeSpace {
    Q_GADGET
    Q_PROPERTY(double xs MEMBER xs CONSTANT)
    Q_PROPERTY(double s MEMBER s CONSTANT)
    Q_PROPERTY(double m MEMBER m CONSTANT)
    Q_PROPERTY(double l MEMBER l CONSTANT)
    Q_PROPERTY(double xl MEMBER xl CONSTANT)
    Q_PROPERTY(double xxl MEMBER xxl CONSTANT)
public:
    double xs = 4, s = 8, m = 12, l = 16, xl = 24, xxl = 32;
};

class ThemeRadius {
    Q_GADGET
    Q_PROPERTY(double small MEMBER small CONSTANT)
    Q_PROPERTY(double large MEMBER large CONSTANT)
public:
    double small = 6, large = 10;
};

// The app's one source of colours, spacing, radii and type. Each colour has a
// light and a dark value; the colour properties give the one for the current
// appearance and change (with `appearanceChanged`) when the desktop's does.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ isDark NOTIFY appearanceChanged)
    // The desktop asks for animations to be left out: every animation of the views follows it.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY motionChanged)

    Q_PROPERTY(QColor brand READ brand NOTIFY appearanceChanged)
    Q_PROPERTY(QColor brandDeep READ brandDeep NOTIFY appearanceChanged)
    Q_PROPERTY(QColor brandText READ brandText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor brandSoft READ brandSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY appearanceChanged)
    Q_PROPERTY(QColor onInk READ onInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor success READ success NOTIFY appearanceChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY appearanceChanged)
    Q_PROPERTY(QColor track READ track NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fill READ fill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor hover READ hover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor selection READ selection NOTIFY appearanceChanged)
    Q_PROPERTY(QColor line READ line NOTIFY appearanceChanged)
    Q_PROPERTY(QColor lineSoft READ lineSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor switchOff READ switchOff NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor background READ background NOTIFY appearanceChanged)
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textFaint READ textFaint NOTIFY appearanceChanged)
    // The system's primary and secondary label colours, which the controls name.
    Q_PROPERTY(QColor label READ label NOTIFY appearanceChanged)
    Q_PROPERTY(QColor secondaryLabel READ secondaryLabel NOTIFY appearanceChanged)
    // Over a video picture, in both appearances: text and symbols, and the black behind and under them.
    Q_PROPERTY(QColor onVideo READ onVideo CONSTANT)
    Q_PROPERTY(QColor videoShade READ videoShade CONSTANT)

    Q_PROPERTY(ThemeSpace space READ space CONSTANT)
    Q_PROPERTY(ThemeRadius radius READ radius CONSTANT)

    Q_PROPERTY(QFont clock READ clock CONSTANT)
    Q_PROPERTY(QFont reading READ reading CONSTANT)
    Q_PROPERTY(QFont timestamp READ timestamp CONSTANT)
    Q_PROPERTY(QFont title READ title CONSTANT)
    Q_PROPERTY(QFont headline READ headline CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont pageTitle READ pageTitle CONSTANT)
    Q_PROPERTY(QFont eyebrow READ eyebrow CONSTANT)

public:
    enum Weight { Light = QFont::Light, Regular = QFont::Normal, Medium = QFont::Medium, Semibold = QFont::DemiBold };
    Q_ENUM(Weight)

    // The one instance, which also follows the desktop's appearance once asked to.
    static Theme* instance();
    static Theme* create(QQmlEngine*, QJSEngine*);

    bool isDark() const { return dark_; }
    void setDark(bool dark);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    // Follows the desktop portal on the session bus (light while it does not answer).
    void followDesktop();

    // A colour by its two values, resolved for the current appearance.
    QColor dynamicColor(const QColor& light, const QColor& dark) const { return dark_ ? dark : light; }

    QColor brand() const;
    QColor brandDeep() const;
    QColor brandText() const;
    QColor brandSoft() const;
    QColor ink() const;
    QColor onInk() const;
    QColor success() const;
    QColor danger() const;
    QColor track() const;
    QColor fill() const;
    QColor hover() const;
    QColor selection() const;
    QColor line() const;
    QColor lineSoft() const;
    QColor switchOff() const;
    QColor surface() const;
    QColor background() const;
    QColor sidebar() const;
    QColor textSecondary() const;
    QColor textTertiary() const;
    QColor textFaint() const;
    QColor label() const;
    QColor secondaryLabel() const;
    QColor onVideo() const { return Qt::white; }
    QColor videoShade() const { return Qt::black; }

    ThemeSpace space() const { return {}; }
    ThemeRadius radius() const { return {}; }

    // The system font at `size` logical pixels and `weight`.
    Q_INVOKABLE static QFont system(double size, int weight = Regular);
    // The same with figures of equal width, for numbers that change.
    Q_INVOKABLE static QFont monoDigits(double size, int weight = Regular);
    // The system's fixed-width font, for texts laid out in columns.
    Q_INVOKABLE static QFont monospace(double size, int weight = Regular);
    // The serif title font: the system serif in English, the CJK serif otherwise.
    Q_INVOKABLE static QFont serif(double size, int weight = Regular);
    // The dot colour of a series: one of a fixed palette, by a hash of the name's code points.
    Q_INVOKABLE static QColor seriesColor(const QString& name);
    // The same font in italics.
    Q_INVOKABLE static QFont italic(QFont font)
    {
        font.setItalic(true);
        return font;
    }
    // A colour at another opacity (multiplied with its own).
    Q_INVOKABLE static QColor alpha(const QColor& color, double opacity);

    QFont clock() const { return monoDigits(52, Light); }
    QFont reading() const { return system(14); }
    QFont timestamp() const { return monoDigits(11.5, Medium); }
    QFont title() const { return system(22, Semibold); }
    QFont headline() const { return system(15, Semibold); }
    QFont body() const { return system(13); }
    QFont caption() const { return system(11); }
    QFont pageTitle() const;
    QFont eyebrow() const { return system(11.5, Semibold); }

signals:
    void appearanceChanged();
    void motionChanged();

private:
    explicit Theme(QObject* parent = nullptr);

    bool dark_ = false;
    bool reduceMotion_ = false;
    bool following_ = false;
};

Q_DECLARE_METATYPE(ThemeSpace)
Q_DECLARE_METATYPE(ThemeRadius)
