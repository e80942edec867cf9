// The kit's rules held over every view file under src/: a name a person or a
// model set is drawn by a component that shows plain text, a control owns
// the keys that press it, a control's role is its type's, and a list's header
// or footer does not lay its list out while the list makes it, a part made across
// frames is never let go half made, and a continuous motion is the kit's, which steps. The test reads the
// QML as written and fails on the bare forms, each with its file and line. And what
// Qt reports of a view as it runs fails the test that loaded the view
// (tests/support/TestMain.cpp).

#include "support/Testing.h"

#include <gtest/gtest-spi.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The source with its comments and the insides of its strings blanked, line
// breaks kept, so that braces and names in them are not read as code.
QString blanked(const QString& qml)
{
    QString out = qml;
    const qsizetype n = qml.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    for (qsizetype i = 0; i < n;) {
        if (qml.mid(i, 2) == u"//"_s) {
            qsizetype end = qml.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (qml.mid(i, 2) == u"/*"_s) {
            qsizetype end = qml.indexOf(u"*/"_s, i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (qml[i] == u'"' || qml[i] == u'\'' || qml[i] == u'`') {
            const QChar quote = qml[i];
            qsizetype end = i + 1;
            while (end < n && qml[end] != quote)
                end += qml[end] == u'\\' ? 2 : 1;
            blank(i + 1, end);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// One object written in a file: its type as written ("Text", "T.AbstractButton"),
// its line, and its own members (the text inside its braces, nested objects left out).
struct Declaration {
    QString type;
    int line = 0;
    QString members;
};

std::vector<Declaration> declarations(const QString& code)
{
    static const QRegularExpression opening(uR"((?<![\w.])((?:[A-Za-z]\w*\.)?[A-Z]\w*)\s*\{)"_s);
    std::vector<Declaration> out;
    for (auto it = opening.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Declaration d;
        d.type = m.captured(1);
        d.line = int(code.left(m.capturedStart()).count(u'\n')) + 1;
        int depth = 0;
        for (qsizetype i = m.capturedEnd(); i < code.size(); ++i) {
            const QChar c = code[i];
            if (c == u'}' && depth == 0)
                break;
            depth += c == u'{' ? 1 : c == u'}' ? -1 : 0;
            if (depth == 0 && c != u'}')
                d.members.append(c);
        }
        out.push_back(d);
    }
    return out;
}

bool has(const QString& members, const QString& pattern)
{
    return QRegularExpression(pattern).match(members).hasMatch();
}

int lineAt(const QString& code, qsizetype at) { return int(code.left(at).count(u'\n')) + 1; }

// A handler's code from `from`: to the end of its line, or of the block that line opens.
QString handlerAt(const QString& code, qsizetype from)
{
    qsizetype end = from;
    for (int depth = 0; end < code.size(); ++end) {
        const QChar c = code[end];
        if (c == u'\n' && depth <= 0)
            break;
        depth += c == u'{' || c == u'(' ? 1 : c == u'}' || c == u')' ? -1 : 0;
    }
    return code.mid(from, end - from);
}

// The whole text of the object whose opening brace is at `open`, nested objects included.
QString objectAt(const QString& code, qsizetype open)
{
    qsizetype end = open + 1;
    for (int depth = 1; end < code.size() && depth > 0; ++end)
        depth += code[end] == u'{' ? 1 : code[end] == u'}' ? -1 : 0;
    return code.mid(open, end - open);
}

// The stock controls whose own label reads markup, and what replaces them.
const std::map<QString, QString> bareForms = {
    {u"MenuItem"_s, u"a stock MenuItem reads markup: PlainMenuItem"_s},
    {u"T.MenuItem"_s, u"a MenuItem reads markup: PlainMenuItem"_s},
    {u"Menu"_s, u"a stock Menu draws its submenus' titles and actions with its own item: PlainMenu"_s},
    {u"T.Menu"_s, u"a Menu draws its submenus' titles and actions with its own item: PlainMenu"_s},
    {u"ToolTip"_s, u"a stock ToolTip reads markup: QuickTip.text"_s},
    {u"Label"_s, u"a Label reads markup: Text with textFormat: Text.PlainText"_s},
    {u"T.Label"_s, u"a Label reads markup: Text with textFormat: Text.PlainText"_s},
    {u"ComboBox"_s, u"a stock ComboBox's entries read markup: PlainComboBox"_s},
};
// Stock controls that are fine once the instance draws its own label; each is a button too.
const QSet<QString> labelledControls = {
    u"Button"_s, u"ToolButton"_s, u"RoundButton"_s, u"DelayButton"_s, u"TabButton"_s, u"CheckBox"_s,
    u"RadioButton"_s, u"Switch"_s, u"ItemDelegate"_s, u"CheckDelegate"_s, u"RadioDelegate"_s,
    u"SwitchDelegate"_s, u"SwipeDelegate"_s, u"MenuBarItem"_s,
};
// The buttons of Qt's templates and controls: each is pressed by Space (and with
// the kit, Return and Enter).
const QSet<QString> qtButtons = {
    u"AbstractButton"_s, u"T.AbstractButton"_s, u"T.Button"_s, u"T.CheckBox"_s, u"T.RadioButton"_s,
    u"T.Switch"_s, u"T.ToolButton"_s, u"T.RoundButton"_s, u"T.TabButton"_s, u"T.ItemDelegate"_s,
};

// Qt's controls besides the buttons: each has the accessible role of its type.
const QSet<QString> qtControls = {
    u"Control"_s, u"T.Control"_s, u"Slider"_s, u"T.Slider"_s, u"T.ComboBox"_s, u"TextField"_s, u"T.TextField"_s,
    u"TextArea"_s, u"T.TextArea"_s, u"SpinBox"_s, u"T.SpinBox"_s, u"MenuItem"_s, u"T.MenuItem"_s, u"ComboBox"_s,
    u"Pane"_s, u"T.Pane"_s, u"Frame"_s, u"T.Frame"_s, u"Page"_s, u"T.Page"_s,
};
// The roles a Linux screen reader hears as the push button that Qt's buttons are.
const QRegularExpression pushButtonRole(uR"(^\s*Accessible\.(Button|ButtonMenu|ButtonDropDown)\s*$)"_s);

struct QmlFile {
    QString name;  // relative to src/
    QString code;  // blanked
};

// One place that breaks a rule: the form found there ("MenuItem", "Keys") and what to write instead.
struct Finding {
    QString file;
    int line = 0;
    QString form;
    QString what;
    QString toString() const { return u"%1:%2: %3"_s.arg(file).arg(line).arg(what); }
};

// Qt's controls and the files whose roots are ones; among them those pressed by keys
// (Qt's buttons and every file whose root is one or owns the keys itself, the kit's Pressable).
struct Kinds {
    QSet<QString> pressing;
    QSet<QString> controls;
    QSet<QString> loaders;  // Loader and every file whose root is one, the kit's StepLoader aside
};

// What breaks the rules in `file`.
std::vector<Finding> findings(const QmlFile& file, const Kinds& kinds)
{
    const QSet<QString>& pressing = kinds.pressing;
    static const QRegularExpression role(uR"(\bAccessible\.role\s*:([^\n;]*))"_s);
    static const QRegularExpression pressKey(uR"(Keys\.on(Return|Enter|Space)Pressed\s*:)"_s);
    static const QRegularExpression attachedTip(uR"((?<![\w.])ToolTip\.\w+)"_s);
    std::vector<Finding> out;
    const auto add = [&](int line, const QString& form, const QString& what) {
        out.push_back({file.name, line, form, what});
    };
    for (const Declaration& d : declarations(file.code)) {
        if (const auto bare = bareForms.find(d.type); bare != bareForms.end())
            add(d.line, d.type, bare->second);
        else if (labelledControls.contains(d.type) && !has(d.members, uR"(\bcontentItem\s*:)"_s))
            add(d.line, d.type, u"a stock %1 reads markup in its label: a kit control, or a contentItem of plain text"_s.arg(d.type));
        else if ((d.type == u"Dialog"_s || d.type == u"GroupBox"_s) && has(d.members, uR"(\btitle\s*:)"_s)
                 && !has(d.members, uR"(\b(header|label)\s*:)"_s))
            add(d.line, d.type, u"a stock %1 draws its title as markup"_s.arg(d.type));
        if (d.type == u"FileDialog"_s && has(d.members, uR"(\bfileMode\s*:\s*FileDialog\.SaveFile\b)"_s))
            add(d.line, d.type, u"Qt's own save dialog says \"Open\" on its button and may start in a folder that is not there: SaveFileDialog"_s);
        if (d.type == u"SaveFileDialog"_s && has(d.members, uR"(\bonAccepted\s*:)"_s))
            add(d.line, d.type, u"Qt's own save dialog answers a typed name or path joined onto its folder, without file: "
                                u"(and nothing on Return): answer onSaved, which hands over the file"_s);
        if (d.type == u"Text"_s || d.type == u"TextEdit"_s || d.type == u"TextArea"_s || d.type == u"T.TextArea"_s) {
            if (!has(d.members, uR"(\btextFormat\s*:\s*(Text|TextEdit)\.PlainText\b)"_s))
                add(d.line, d.type, u"a %1 without textFormat: Text.PlainText reads markup"_s.arg(d.type));
        }
        // A Loader told to drop a part that Qt is still completing keeps the half-made objects
        // alive, pointing at the maker it then frees; what they make next writes into freed
        // memory. The kit's StepLoader finishes the part first.
        if (kinds.loaders.contains(d.type) && has(d.members, uR"(\basynchronous\s*:(?!\s*false\b))"_s))
            add(d.line, u"AsyncLoader"_s,
                u"a %1 made across frames is let go half made when what it shows changes (a heap corruption): "
                u"the kit's StepLoader"_s.arg(d.type));
        if (d.type == u"StepLoader"_s && has(d.members, uR"(\b(sourceComponent|source|active|asynchronous)\s*:|\bsetSource\s*\()"_s))
            add(d.line, u"StepLoader"_s, u"a StepLoader is told what to show by its part and shown alone"_s);
        const bool control = pressing.contains(d.type) || has(d.members, uR"(\bPressKeys\.enabled\s*:\s*true)"_s);
        if (control && pressKey.match(d.members).hasMatch())
            add(d.line, u"Keys"_s, u"the control already acts on Space, Return and Enter: answer onClicked, not the keys"_s);
        // Qt 6.4 gives a control the role of its type (a button's a push button, a check box
        // once checkable) and passes over what Accessible.role says.
        if (kinds.controls.contains(d.type)) {
            if (const auto m = role.match(d.members); m.hasMatch() && !pushButtonRole.match(m.captured(1)).hasMatch())
                add(d.line, u"Accessible.role"_s,
                    u"a %1 is read by its type's role, not by Accessible.role: a page tab is the kit's PageTabButton, "
                    "a choice its ChoiceButton, a switch BrandSwitch; another role is a Pressable's"_s.arg(d.type));
            if (has(d.members, uR"(\bAccessible\.checkable\s*:)"_s))
                add(d.line, u"Accessible.checkable"_s,
                    u"a %1 says whether it is checkable by its own checkable (or is a kit ChoiceButton, PageTabButton)"_s.arg(d.type));
        }
    }
    // A key handler anywhere that presses a button by hand.
    for (auto it = pressKey.globalMatch(file.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (has(handlerAt(file.code, m.capturedEnd()), uR"(\bclicked\s*\()"_s))
            add(lineAt(file.code, m.capturedStart()), u"Keys"_s,
                u"a key handler that clicks: the control's PressKeys owns Space, Return and Enter"_s);
    }
    // A list's header or footer is made by the list while it lays out. Its handlers fire while it
    // is made (a Column's height, Component.onCompleted): one that lays the list out then has the
    // list make it a second time inside the first making, which Qt refuses and then completes the
    // first making twice (a crash). Such a handler waits until the item is the list's own.
    static const QRegularExpression listEnd(uR"(\b(header|footer)\s*:\s*(?:[A-Za-z]\w*\.)?[A-Z]\w*\s*\{)"_s);
    static const QRegularExpression handler(uR"(\bon[A-Z]\w*\s*:)"_s);
    for (auto it = listEnd.globalMatch(file.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        const QString object = objectAt(file.code, open);
        for (auto h = handler.globalMatch(object); h.hasNext();) {
            const QRegularExpressionMatch hm = h.next();
            const QString code = handlerAt(object, hm.capturedEnd());
            if (has(code, uR"(\.(positionViewAt\w*|forceLayout)\s*\()"_s) && !has(code, uR"(\b(header|footer)Item\b)"_s))
                add(lineAt(file.code, open + hm.capturedStart()), u"ListEnd"_s,
                    u"a %1's handler lays its list out while the list may still be making it: first check that it is the list's %1Item"_s
                        .arg(m.captured(1)));
        }
    }
    static const QRegularExpression madeAcrossFrames(uR"((?<![\w])asynchronous\s*=(?!=)(?!\s*false\b))"_s);
    for (auto it = madeAcrossFrames.globalMatch(file.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(lineAt(file.code, m.capturedStart()), u"AsyncLoader"_s,
            u"a loader turned to make its part across frames is let go half made when what it shows changes: the kit's StepLoader"_s);
    }
    for (auto it = attachedTip.globalMatch(file.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(lineAt(file.code, m.capturedStart()), u"ToolTip"_s, u"a stock ToolTip reads markup: QuickTip.text"_s);
    }
    // A menu that holds a submenu is made when it first opens. Made with a view that is then
    // dropped half-made (a tab left while its rows were being made), its submenu is taken apart
    // before it, and the menu then reaches the submenu gone (a crash in Qt's menu).
    static const QRegularExpression menu(uR"((?<![\w.])PlainMenu\s*\{)"_s);
    static const QRegularExpression firstUse(uR"((?<![\w.])OnFirstUse\s*\{)"_s);
    std::vector<std::pair<qsizetype, qsizetype>> madeOnFirstUse;
    for (auto it = firstUse.globalMatch(file.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        madeOnFirstUse.emplace_back(m.capturedEnd() - 1, m.capturedEnd() - 1 + objectAt(file.code, m.capturedEnd() - 1).size());
    }
    for (auto it = menu.globalMatch(file.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        const bool holdsMenu = menu.match(objectAt(file.code, open), 1).hasMatch();
        const bool onFirstUse = std::any_of(madeOnFirstUse.begin(), madeOnFirstUse.end(),
                                            [&](const auto& range) { return range.first < open && open < range.second; });
        if (holdsMenu && !onFirstUse)
            add(lineAt(file.code, m.capturedStart()), u"SubMenu"_s,
                u"a menu with a submenu is made when it first opens: put it in an OnFirstUse"_s);
    }
    // A motion that loops, or an Animator (which runs on the render thread), keeps its window drawing
    // at the screen's rate for as long as it runs, in software on many desktops: every continuous
    // motion is the kit's, which steps a few times a second and stands still while hidden.
    if (!file.name.startsWith(u"ui/kit/"_s)) {
        static const QRegularExpression looping(
            uR"((?<![\w.])(\w*Animator)(?:\s+on\s+[\w.]+)?\s*\{|\bloops\s*(?::|=(?!=))\s*(?!1\b)[\w.]+|\bAnimation\.Infinite\b)"_s);
        std::set<int> lines;
        for (auto it = looping.globalMatch(file.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (const int line = lineAt(file.code, m.capturedStart()); lines.insert(line).second)
                add(line, u"Loop"_s,
                    u"a looping animation or an Animator draws the window at the screen's rate while it runs: the kit's SteppedMotion "
                    u"(or its Spinner)"_s);
        }
    }
    // Inside any item an id named like a property of every item ("layer.ask") reads that property instead.
    static const QRegularExpression shadowingId(
        uR"(\bid\s*:\s*(layer|parent|data|state|states|children|anchors|width|height|visible|opacity|enabled|focus|)"
        uR"(clip|scale|rotation|transform|resources|transitions|x|y|z)\b)"_s);
    for (auto it = shadowingId.globalMatch(file.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(lineAt(file.code, m.capturedStart()), u"id"_s,
            u"the id \"%1\" is also a property of every item, which can stand in front of it: a name of its own"_s.arg(m.captured(1)));
    }
    return out;
}

// The types that are controls and the types pressed by keys, through any chain of files.
Kinds kindsOf(const std::vector<QmlFile>& files)
{
    QHash<QString, Declaration> roots;
    for (const QmlFile& f : files) {
        const std::vector<Declaration> ds = declarations(f.code);
        if (!ds.empty())
            roots.insert(QFileInfo(f.name).baseName(), ds.front());
    }
    Kinds kinds{qtButtons + labelledControls, qtButtons + labelledControls + qtControls, {u"Loader"_s}};
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = roots.cbegin(); it != roots.cend(); ++it) {
            if (kinds.loaders.contains(it->type) && !kinds.loaders.contains(it.key()) && it.key() != u"StepLoader"_s) {
                kinds.loaders.insert(it.key());
                grew = true;
            }
            const bool pressed = kinds.pressing.contains(it->type) || has(it->members, uR"(\bPressKeys\.enabled\s*:\s*true)"_s);
            if (pressed && !kinds.pressing.contains(it.key())) {
                kinds.pressing.insert(it.key());
                grew = true;
            }
            if (kinds.controls.contains(it->type) && !kinds.controls.contains(it.key())) {
                kinds.controls.insert(it.key());
                grew = true;
            }
        }
    }
    return kinds;
}

// The kit's plain forms are the stock ones they make safe; each entry says why it may stand.
const std::map<std::pair<QString, QString>, QString> allowed = {
    {{u"ui/kit/PlainMenu.qml"_s, u"Menu"_s}, u"the plain menu itself: its items and submenu titles are PlainMenuItems"_s},
    {{u"ui/kit/PlainMenuItem.qml"_s, u"MenuItem"_s}, u"the plain item itself: its label is a plain Text"_s},
    {{u"ui/kit/PlainComboBox.qml"_s, u"ComboBox"_s}, u"the plain combo box itself: its entries are PlainMenuItems"_s},
    {{u"ui/kit/SaveFileDialog.qml"_s, u"FileDialog"_s}, u"the kit's save dialog itself: a Save button and a folder that exists"_s},
    {{u"ui/player/MenuRow.qml"_s, u"T.MenuItem"_s}, u"a player menu's row, a menu item to screen readers: its label is a plain Text"_s},
    {{u"ui/kit/StepLoader.qml"_s, u"AsyncLoader"_s}, u"the kit's loader made across frames itself: it finishes a part before it lets it go"_s},
};

std::vector<QmlFile> viewFiles()
{
    std::vector<QmlFile> out;
    const QDir src(QStringLiteral(ORLATCH_SOURCE_DIR));
    for (QDirIterator it(src.path(), {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        out.push_back({src.relativeFilePath(path), blanked(QString::fromUtf8(file.readAll()))});
    }
    return out;
}

}  // namespace

TEST(SourceRules, EveryViewShowsNamesAsPlainTextAndLeavesTheKeysToItsControls)
{
    const std::vector<QmlFile> files = viewFiles();
    QStringList names;
    for (const QmlFile& f : files)
        names << f.name;
    // The folder read is the source tree: views of the app, its kit and outside ui/ among them.
    for (const QString& known : {u"ui/session/PickerMenu.qml"_s, u"ui/kit/PlainMenuItem.qml"_s, u"captions/CaptionPanel.qml"_s})
        ASSERT_TRUE(names.contains(known)) << known.toStdString() << " not under " << ORLATCH_SOURCE_DIR;

    const Kinds kinds = kindsOf(files);
    QStringList broken;
    std::set<std::pair<QString, QString>> used;
    for (const QmlFile& f : files)
        for (const Finding& finding : findings(f, kinds)) {
            const std::pair<QString, QString> at{finding.file, finding.form};
            if (allowed.contains(at))
                used.insert(at);
            else
                broken << finding.toString();
        }
    EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
    for (const auto& [at, reason] : allowed)
        EXPECT_TRUE(used.contains(at)) << at.first.toStdString() << " may hold a " << at.second.toStdString()
                                       << " but holds none";
}

// The reading itself: each bare form is found, its kit form and the same words in
// comments and strings are not.
TEST(SourceRules, FindTheBareFormsAndOnlyThem)
{
    const struct {
        const char* qml;
        int found;
    } cases[] = {
        {"Menu { MenuItem { text: model.name } }", 2},
        {"OnFirstUse { sourceComponent: Component { PlainMenu { PlainMenuItem { text: model.name } PlainMenu { title: model.name } } } }", 0},
        {"Item { Menu { title: name } }", 1},
        {"Item {\n    // MenuItem { text: name } was here\n    property string s: \"Label { text: x }\"\n}", 0},
        {"Text { text: name }", 1},
        {"Text { text: name; textFormat: Text.RichText }", 1},
        {"Text { text: name; textFormat: Text.PlainText }", 0},
        {"Item { Text { text: a; textFormat: Text.PlainText; Text { text: b } } }", 1},
        {"TextEdit { text: name }", 1},
        {"TextArea { text: name; textFormat: TextEdit.PlainText }", 0},
        {"Label { text: name }", 1},
        {"Item { ToolTip.text: name; ToolTip.visible: true }", 2},
        {"Item { QuickTip.text: name }", 0},
        {"ComboBox { model: names }", 1},
        {"PlainComboBox { model: names }", 0},
        {"Button { text: name }", 1},
        {"Button { text: name; contentItem: Text { text: parent.text; textFormat: Text.PlainText } }", 0},
        {"CheckBox { text: name }", 1},
        {"Dialog { title: name }", 1},
        {"KestButton { onClicked: go(); Keys.onReturnPressed: clicked() }", 2},
        {"KestButton { onClicked: go(); Keys.onEnterPressed: go() }", 1},
        {"T.AbstractButton { onClicked: go(); Keys.onSpacePressed: go() }", 1},
        {"Item { Keys.onReturnPressed: (event) => { event.accepted = true; button.clicked() } }", 1},
        {"TextField { Keys.onReturnPressed: (event) => submit(event) }", 0},
        {"Pressable { onActivated: go(); Keys.onReturnPressed: activated() }", 1},
        {"Item { KestButton { onClicked: go() } Keys.onReturnPressed: page.next() }", 0},
        {"Item {\n    Keys.onEnterPressed: (event) => {\n        event.accepted = true\n        button.clicked()\n    }\n}", 1},
        {"PageButton { Keys.onReturnPressed: go() }", 1},
        {"Unknown { Keys.onReturnPressed: go() }", 0},
        {"Item { id: layer; property var ask; Item { Keys.onDeletePressed: layer.ask.go() } }", 1},
        {"Item { id: quickLayer; property var ask }", 0},
        {"FileDialog { fileMode: FileDialog.SaveFile; title: t }", 1},
        {"FileDialog { fileMode: FileDialog.OpenFiles }", 0},
        {"SaveFileDialog { title: t }", 0},
        // Roles Qt 6.4 passes over on a control, and the ones it keeps.
        {"T.AbstractButton { Accessible.role: Accessible.PageTab }", 1},
        {"T.AbstractButton { checkable: false; Accessible.role: on ? Accessible.Button : Accessible.RadioButton; Accessible.checkable: true }", 2},
        {"PageButton { Accessible.role: Accessible.Link }", 1},
        {"T.Slider { Accessible.role: Accessible.Slider }", 1},
        {"T.AbstractButton { Accessible.role: Accessible.ButtonMenu }", 0},
        {"KestButton { Accessible.role: Accessible.Button; Accessible.name: t }", 0},
        {"Rectangle { Accessible.role: Accessible.PageTabList; ChoiceButton { selected: on } }", 0},
        {"Pressable { role: Accessible.Link; Accessible.checkable: true }", 0},
        {"Text { textFormat: Text.PlainText; Accessible.role: Accessible.StaticText }", 0},
        {"SaveFileDialog { onAccepted: save(selectedFile) }", 1},
        {"SaveFileDialog { onSaved: (file) => save(file) }", 0},
        {"ListView { id: l; header: Column { onHeightChanged: l.positionViewAtBeginning() } }", 1},
        {"ListView { id: l; footer: Item {\n    Item { Component.onCompleted: {\n        l.forceLayout()\n    } }\n} }", 1},
        {"ListView { id: l; header: Column { id: h; onHeightChanged: if (l.headerItem === h) l.positionViewAtBeginning() } }", 0},
        {"ListView { id: l; header: Column { onHeightChanged: Qt.callLater(l.positionViewAtBeginning) } }", 0},
        {"ListView { id: l; header: Column {}; onHeightChanged: l.positionViewAtBeginning() }", 0},
        {"Item { PlainMenu { PlainMenuItem {} PlainMenu { title: t } } }", 1},
        {"Item { PlainMenu { PlainMenuItem {} } PlainMenu { PlainMenuItem {} } }", 0},
        {"Loader { asynchronous: true; sourceComponent: page }", 1},
        {"Item { OnFirstUse { asynchronous: wanted } }", 1},
        {"Loader { id: l; Component.onCompleted: l.asynchronous = true }", 1},
        {"Loader { function show(p) { source = \"\"; asynchronous = p === \"slow\"; setSource(p) } }", 1},
        {"Loader { function show(p) { if (asynchronous === p) asynchronous = false } }", 0},
        {"StepLoader { function show(p) { open(p + \".qml\", { view: v }, p === \"slow\") } }", 0},
        {"Loader { asynchronous: false; sourceComponent: page }\nImage { asynchronous: true }", 0},
        {"StepLoader { part: page; shown: open }", 0},
        {"StepLoader { sourceComponent: page }\nStepLoader { active: open; part: page }", 2},
        {"StepLoader { part: page; Component.onCompleted: setSource(\"Page.qml\") }", 1},
        {"Item { RotationAnimator on rotation { from: 0; to: 360; duration: 900; running: busy } }", 1},
        {"Item { OpacityAnimator { target: dot; from: 0; to: 1 } }", 1},
        {"Rectangle { SequentialAnimation on opacity {\n    loops: Animation.Infinite\n    NumberAnimation { to: 0.3 }\n} }", 1},
        {"Item {\n    NumberAnimation { id: a; loops: 3 }\n    Component.onCompleted: { a.loops = Animation.Infinite; a.start() }\n}", 2},
        {"Item { NumberAnimation { loops: 1; to: 1 } Behavior on x { NumberAnimation { duration: 150 } } }", 0},
        {"Item { opacity: 1 - 0.7 * pulse.wave; SteppedMotion { id: pulse; running: on; steps: 16 } }", 0},
        {"Item {\n    // RotationAnimator { loops: Animation.Infinite }\n    property string s: \"loops: 2\"\n}", 0},
    };
    // The kit as the views see it, and a view's own button made of the kit's.
    const std::vector<QmlFile> kit{
        {u"ui/kit/KestButton.qml"_s, blanked(u"T.Button { PressKeys.enabled: true }"_s)},
        {u"ui/kit/Pressable.qml"_s, blanked(u"MouseArea { PressKeys.enabled: true; PressKeys.onPressed: activated() }"_s)},
        {u"ui/x/PageButton.qml"_s, blanked(u"KestButton { kind: \"text\" }"_s)},
        {u"ui/kit/ChoiceButton.qml"_s, blanked(u"T.RadioButton { checkable: false; PressKeys.enabled: true }"_s)},
        {u"ui/kit/OnFirstUse.qml"_s, blanked(u"Loader { property bool wanted }"_s)},
        {u"ui/kit/StepLoader.qml"_s, blanked(u"Loader { asynchronous: true }"_s)},
    };
    for (const auto& c : cases) {
        std::vector<QmlFile> files{{u"ui/x/View.qml"_s, blanked(QString::fromUtf8(c.qml))}};
        files.insert(files.end(), kit.begin(), kit.end());
        QStringList found;
        for (const Finding& f : findings(files.front(), kindsOf(files)))
            found << f.toString();
        EXPECT_EQ(found.size(), c.found) << c.qml << "\n" << found.join(u'\n').toStdString();
    }
}

// A binding loop, and a component made again from a handler that runs while its first making
// is under way, each fail the test whose view did it.
TEST(ViewFaults, FailTheTestThatLoadedTheView)
{
    const struct {
        const char* qml;
        const char* reported;
    } cases[] = {
        {"Item { property int a: b + 1; property int b: a + 1 }", "Binding loop detected"},
        {"Item {\n    Component { id: again; Item { Component.onCompleted: again.createObject(null) } }\n"
         "    Component.onCompleted: again.createObject(null)\n}",
         "Cannot create new component instance before completing the previous"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qml);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\n") + c.qml, QUrl(u"qrc:/view-fault.qml"_s));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> made;
        EXPECT_NONFATAL_FAILURE(made.reset(component.create()), c.reported);
        EXPECT_TRUE(made);
    }
}
