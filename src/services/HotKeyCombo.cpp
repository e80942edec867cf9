/*
 * Translates hot keys between their stored numbers, Qt key presses and the text shown to the user.
 * The table of keys is the shared base: fromKeyPress() searches it by Qt key, while keyNames()
 * indexes it by stored code for displayText() and for other callers. stored() and store() pass a
 * combination through its JSON form to the settings. Decoding checks only the number range, not
 * the table, so a combination read back may carry a code that has no name.
 */
#include "services/HotKeyCombo.h"

#include "base/KeyText.h"
#include "base/Settings.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

// The codes 15, 46 and 35 are R, M and P in the table below. The three modifier bits together make
// 0x1000 + 0x800 + 0x100 = 0x1900.
const HotKeyCombo HotKeyCombo::defaultRecord{15, control | option | command};
const HotKeyCombo HotKeyCombo::defaultMark{46, control | option | command};
const HotKeyCombo HotKeyCombo::defaultPause{35, control | option | command};

namespace {

// One key in its three forms. The code is the form written to the settings, so changing it for a
// key would give saved combinations another meaning.
struct Key {
    quint32 code;
    const char16_t* name;
    int qtKey;
};

// Virtual key codes of the ANSI layout, as stored settings have them.
constexpr Key keys[] = {
    {0, u"A", Qt::Key_A},   {11, u"B", Qt::Key_B},  {8, u"C", Qt::Key_C},    {2, u"D", Qt::Key_D},
    {14, u"E", Qt::Key_E},  {3, u"F", Qt::Key_F},   {5, u"G", Qt::Key_G},    {4, u"H", Qt::Key_H},
    {34, u"I", Qt::Key_I},  {38, u"J", Qt::Key_J},  {40, u"K", Qt::Key_K},   {37, u"L", Qt::Key_L},
    {46, u"M", Qt::Key_M},  {45, u"N", Qt::Key_N},  {31, u"O", Qt::Key_O},   {35, u"P", Qt::Key_P},
    {12, u"Q", Qt::Key_Q},  {15, u"R", Qt::Key_R},  {1, u"S", Qt::Key_S},    {17, u"T", Qt::Key_T},
    {32, u"U", Qt::Key_U},  {9, u"V", Qt::Key_V},   {13, u"W", Qt::Key_W},   {7, u"X", Qt::Key_X},
    {16, u"Y", Qt::Key_Y},  {6, u"Z", Qt::Key_Z},   {29, u"0", Qt::Key_0},   {18, u"1", Qt::Key_1},
    {19, u"2", Qt::Key_2},  {20, u"3", Qt::Key_3},  {21, u"4", Qt::Key_4},   {23, u"5", Qt::Key_5},
    {22, u"6", Qt::Key_6},  {26, u"7", Qt::Key_7},  {28, u"8", Qt::Key_8},   {25, u"9", Qt::Key_9},
    {49, u"Space", Qt::Key_Space},
    {122, u"F1", Qt::Key_F1}, {120, u"F2", Qt::Key_F2}, {99, u"F3", Qt::Key_F3},   {118, u"F4", Qt::Key_F4},
    {96, u"F5", Qt::Key_F5},  {97, u"F6", Qt::Key_F6},  {98, u"F7", Qt::Key_F7},   {100, u"F8", Qt::Key_F8},
    {101, u"F9", Qt::Key_F9}, {109, u"F10", Qt::Key_F10}, {103, u"F11", Qt::Key_F11}, {111, u"F12", Qt::Key_F12},
};

// With Shift held a US keyboard reports the digit keys by their symbols.
constexpr std::pair<int, int> shiftedDigits[] = {
    {Qt::Key_Exclam, Qt::Key_1},     {Qt::Key_At, Qt::Key_2},        {Qt::Key_NumberSign, Qt::Key_3},
    {Qt::Key_Dollar, Qt::Key_4},     {Qt::Key_Percent, Qt::Key_5},   {Qt::Key_AsciiCircum, Qt::Key_6},
    {Qt::Key_Ampersand, Qt::Key_7},  {Qt::Key_Asterisk, Qt::Key_8}, {Qt::Key_ParenLeft, Qt::Key_9},
    {Qt::Key_ParenRight, Qt::Key_0},
};

std::optional<quint32> unsigned32(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is checked before the cast because converting a double that does not fit is
    // undefined. 15.5, -1 and 4294967296 are refused, while 4294967295 passes and is exact as a
    // double.
    if (d != std::trunc(d) || d < 0 || d > 4294967295.0)
        return std::nullopt;
    return quint32(d);
}

}  // namespace

const QMap<quint32, QString>& HotKeyCombo::keyNames()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // and iterators into it stay valid.
    static const QMap<quint32, QString> names = [] {
        QMap<quint32, QString> m;
        for (const Key& k : keys)
            m.insert(k.code, QString::fromUtf16(k.name));
        return m;
    }();
    return names;
}

QString HotKeyCombo::displayText() const
{
    Qt::KeyboardModifiers held;
    if (modifiers & control)
        held |= Qt::ControlModifier;
    if (modifiers & option)
        held |= Qt::AltModifier;
    if (modifiers & shift)
        held |= Qt::ShiftModifier;
    if (modifiers & command)
        held |= Qt::MetaModifier;
    const auto it = keyNames().constFind(keyCode);
    // A code outside the table still gets a readable text: 200 becomes "#200".
    return KeyText::chord(held, it != keyNames().constEnd() ? *it : u'#' + QString::number(keyCode));
}

std::optional<HotKeyCombo> HotKeyCombo::fromKeyPress(int qtKey, Qt::KeyboardModifiers held)
{
    // Shift or Super may be added but are not enough alone, as a plain Shift+A would otherwise be
    // taken away from typing.
    if (!(held & (Qt::ControlModifier | Qt::AltModifier)))
        return std::nullopt;
    // Ctrl+Shift+1 can arrive as Key_Exclam, which the table lacks. It becomes Key_1 here, and the
    // result is code 18 with bits 0x1000 + 0x200 = 0x1200. No digit is itself a symbol in the
    // list, so going on after a match changes nothing more.
    if (held & Qt::ShiftModifier) {
        for (const auto& [symbol, digit] : shiftedDigits)
            if (qtKey == symbol)
                qtKey = digit;
    }
    for (const Key& k : keys) {
        if (k.qtKey != qtKey)
            continue;
        // Built up bit by bit because Qt's modifier values differ from the stored ones. Other
        // flags, such as the keypad's, are dropped, so they cannot make equal combinations differ.
        quint32 bits = 0;
        if (held & Qt::MetaModifier)
            bits |= command;
        if (held & Qt::ShiftModifier)
            bits |= shift;
        if (held & Qt::AltModifier)
            bits |= option;
        if (held & Qt::ControlModifier)
            bits |= control;
        return HotKeyCombo{k.code, bits};
    }
    return std::nullopt;
}

QJsonValue HotKeyCombo::toJson() const
{
    // Widened to a signed 64-bit number, which holds every unsigned 32-bit value without turning
    // negative.
    return QJsonObject{{u"keyCode"_s, qint64(keyCode)}, {u"modifiers"_s, qint64(modifiers)}};
}

std::optional<HotKeyCombo> HotKeyCombo::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // A missing entry reads as undefined, which is not a number, so it fails just as a wrong type
    // does.
    const auto code = unsigned32(o.value(u"keyCode"_s));
    const auto mods = unsigned32(o.value(u"modifiers"_s));
    if (!code || !mods)
        return std::nullopt;
    return HotKeyCombo{*code, *mods};
}

HotKeyCombo HotKeyCombo::stored(const QString& key, const HotKeyCombo& fallback)
{
    const auto v = Settings::standard().value(key);
    if (!v)
        return fallback;
    // The fallback is only returned, not written, so the undecodable value stays in the settings
    // until store() replaces it.
    return fromJson(*v).value_or(fallback);
}

void HotKeyCombo::store(const QString& key) const { Settings::standard().set(key, toJson()); }
