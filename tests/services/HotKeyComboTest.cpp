/*
 * Checks the value type for a hot key: a key code with modifier flags, its display text, the rule
 * that turns a key press into a combination, and its stored form in the settings. Key codes have
 * their own numbering apart from Qt's, and 0 is the letter A, so a code of 0 does not mean "no
 * key". A press that is not allowed gives no combination, while a stored value that cannot be read
 * gives the caller's default.
 */
#include "services/HotKeyCombo.h"

#include "base/Settings.h"
#include "services/RecordingPrefs.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonObject>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 ctrl = HotKeyCombo::control, alt = HotKeyCombo::option, shift = HotKeyCombo::shift,
                  cmd = HotKeyCombo::command;

}  // namespace

TEST(HotKeyCombo, DisplayTexts)
{
    // As the Linux desktop writes keys: Ctrl, Alt, Shift, Super, then the key.
    EXPECT_EQ(HotKeyCombo::defaultRecord.displayText(), u"Ctrl+Alt+Super+R"_s);
    EXPECT_EQ(HotKeyCombo::defaultMark.displayText(), u"Ctrl+Alt+Super+M"_s);
    EXPECT_EQ(HotKeyCombo::defaultPause.displayText(), u"Ctrl+Alt+Super+P"_s);
    // The flags are given in reverse here to show that the text has a fixed order of its own.
    EXPECT_EQ((HotKeyCombo{0, cmd | shift | alt | ctrl}).displayText(), u"Ctrl+Alt+Shift+Super+A"_s);
    EXPECT_EQ((HotKeyCombo{49, ctrl}).displayText(), u"Ctrl+Space"_s);
    // 53 has no entry in the key table, so the number itself is written after a #.
    EXPECT_EQ((HotKeyCombo{53, cmd}).displayText(), u"Super+#53"_s);
    EXPECT_EQ((HotKeyCombo{111, alt | shift}).displayText(), u"Alt+Shift+F12"_s);
}

TEST(HotKeyCombo, TheKeyTableHasLettersDigitsSpaceAndFunctionKeys)
{
    const auto& names = HotKeyCombo::keyNames();
    // 26 letters, 10 digits, the space bar and 12 function keys make 49.
    EXPECT_EQ(names.size(), 49);
    EXPECT_EQ(names.value(15), u"R"_s);
    EXPECT_EQ(names.value(29), u"0"_s);
    EXPECT_EQ(names.value(122), u"F1"_s);
    EXPECT_EQ(names.value(103), u"F11"_s);
    EXPECT_FALSE(names.contains(123));  // the left arrow
}

TEST(HotKeyCombo, TheCaptureRule)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers held;
        std::optional<HotKeyCombo> combo;
    };
    // A combination needs Ctrl or Alt and a key from the table. Shift and Super may be added but
    // are not enough alone, and Left and Return fail even with Ctrl because the table lacks them.
    // With Shift held, Qt reports the 1 key as an exclamation mark, which is traced back to code
    // 18; without Shift that symbol belongs to no key here.
    const Case cases[] = {
        {Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier, std::nullopt},  // Super+Shift+A: neither Ctrl nor Alt
        {Qt::Key_A, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_A, Qt::NoModifier, std::nullopt},
        {Qt::Key_A, Qt::ControlModifier, HotKeyCombo{0, ctrl}},
        {Qt::Key_A, Qt::AltModifier, HotKeyCombo{0, alt}},
        {Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier, std::nullopt},
        {Qt::Key_Return, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Space, Qt::ControlModifier, HotKeyCombo{49, ctrl}},
        {Qt::Key_R, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, HotKeyCombo::defaultRecord},
        {Qt::Key_F5, Qt::AltModifier | Qt::KeypadModifier, HotKeyCombo{96, alt}},  // other flags are dropped
        {Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, HotKeyCombo{18, ctrl | shift}},  // Ctrl+Shift+1
        {Qt::Key_Exclam, Qt::ControlModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto combo = HotKeyCombo::fromKeyPress(c.key, c.held);
        EXPECT_EQ(combo, c.combo) << std::hex << c.key << " " << c.held.toInt();
    }
}

TEST(HotKeyCombo, StoredFormAndItsFailures)
{
    TempHome home;
    Settings& store = Settings::standard();
    const QString key = RecordingPrefs::Keys::markHotKey;
    // Nothing is stored yet, so the given default comes back.
    EXPECT_EQ(HotKeyCombo::stored(key, HotKeyCombo::defaultMark), HotKeyCombo::defaultMark);

    const HotKeyCombo combo{40, ctrl | shift};
    combo.store(key);
    // Reopened from its own path, so the checks below read what reached the file.
    store.reopen(store.path());
    // 0x1200 is control, 0x1000, plus shift, 0x200.
    EXPECT_EQ(store.value(key), QJsonValue(QJsonObject{{u"keyCode"_s, 40}, {u"modifiers"_s, 0x1200}}));
    EXPECT_EQ(HotKeyCombo::stored(key, HotKeyCombo::defaultMark), combo);

    // Further keys are ignored; anything short of the two numbers gives the default.
    store.set(key, QJsonObject{{u"keyCode"_s, 1}, {u"modifiers"_s, 0x1000}, {u"extra"_s, true}});
    EXPECT_EQ(HotKeyCombo::stored(key, HotKeyCombo::defaultMark), (HotKeyCombo{1, ctrl}));
    // In turn: plain text, a missing modifiers entry, a number given as text, a negative code,
    // 2^32 (one past the largest unsigned 32-bit number), a fraction, and an array instead of an
    // object.
    const QJsonValue broken[] = {
        u"not json"_s,
        QJsonObject{{u"keyCode"_s, 1}},
        QJsonObject{{u"keyCode"_s, 1}, {u"modifiers"_s, u"4096"_s}},
        QJsonObject{{u"keyCode"_s, -1}, {u"modifiers"_s, 0}},
        QJsonObject{{u"keyCode"_s, 4294967296.0}, {u"modifiers"_s, 0}},
        QJsonObject{{u"keyCode"_s, 1.5}, {u"modifiers"_s, 0}},
        QJsonArray{1, 2},
    };
    for (const QJsonValue& v : broken) {
        store.set(key, v);
        EXPECT_EQ(HotKeyCombo::stored(key, HotKeyCombo::defaultMark), HotKeyCombo::defaultMark);
        // Falling back to the default must leave the stored value as it was, since reading is not
        // meant to change the settings.
        EXPECT_EQ(store.value(key), v);  // read, not rewritten
    }
}
