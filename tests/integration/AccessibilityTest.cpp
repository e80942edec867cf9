// The real app as a screen reader meets it: on the desktop's accessibility bus
// (AT-SPI: its bus launcher and registry), read with pyatspi, each page's
// controls come in Tab's order, each with its name and its role, and a question
// asked and its answer read out as text.

#include "AppHarness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// The system's Python, which has the desktop's pyatspi.
const QString python = u"/usr/bin/python3"_s;

// A ready recording of five minutes, titled and in a series if given.
void addRecording(const AppRun& app, const QString& id, const QString& title, const QString& series = {})
{
    app.addRecording(id);
    QJsonObject meta = app.meta(id);
    meta.insert(u"title"_s, title);
    meta.insert(u"titleIsAutomatic"_s, false);
    if (!series.isEmpty())
        meta.insert(u"series"_s, series);
    writeFile(app.recordingFolder(id) + u"/meta.json"_s, QJsonDocument(meta).toJson());
}

// One round of Tab as "role: name" (with " ✓" for a checked control), beginning at
// `first`; the language, which follows the machine's, as "语言：…".
QStringList round(const QJsonArray& stops, const QString& first, QStringList* problems)
{
    QStringList out;
    for (const QJsonValue& v : stops) {
        const QJsonObject stop = v.toObject();
        QString name = stop[u"name"_s].toString();
        if (name.startsWith(u"语言："_s))
            name = u"语言：…"_s;
        const QString said = stop[u"role"_s].toString() + u": "_s + name + (stop[u"checked"_s].toBool() ? u" ✓"_s : QString());
        out << said;
        if (!stop[u"problem"_s].toString().isEmpty())
            *problems << said + u" — "_s + stop[u"problem"_s].toString();
    }
    const qsizetype at = out.indexOf(first);
    return at < 0 ? out : out.mid(at) + out.first(at);
}

}  // namespace

TEST(AppAccessibility, EachPagesControlsComeInTabsOrderNamedAndWithTheirRoles)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.problem().isEmpty()) << desktop.problem().toStdString();
    AccessibilityBus a11y(desktop);
    ASSERT_TRUE(a11y.problem().isEmpty()) << a11y.problem().toStdString();
    AppRun app(desktop);
    app.writeSettings({{u"welcomed"_s, true}, {u"spotlight.recordTips"_s, true}});  // the first hint seen before
    addRecording(app, u"2026-12-17_093000"_s, u"讲座"_s, u"课程"_s);
    addRecording(app, u"2026-12-16_093000"_s, u"周会"_s);
    // A question asked of all recordings before, its answer citing one of them.
    const QString answer = u"下次会议在周一上午 [讲座 · 00:06](kest-open:2026-12-17_093000@6)。"_s;
    writeFile(app.dataRoot() + u"/ask-all.json"_s, QJsonDocument(QJsonArray{QJsonObject{
        {u"question"_s, u"下次会议在哪天？"_s}, {u"answer"_s, answer}, {u"askedAt"_s, 788'000'000.0},
        {u"sources"_s, QJsonArray{QJsonObject{{u"id"_s, u"2026-12-17_093000"_s}, {u"title"_s, u"讲座"_s}, {u"date"_s, 787'000'000.0}}}},
        {u"hits"_s, QJsonArray{QJsonObject{{u"id"_s, u"2026-12-17_093000"_s}, {u"start"_s, 6.0}, {u"text"_s, u"周一上午开会"_s}}}},
        {u"scope"_s, u"all"_s}}}).toJson());
    ASSERT_TRUE(app.start());

    // The record page comes first; the series, the vocabulary, the ask page and the
    // settings are opened from the sidebar, each settings page by its tab.
    QProcess walker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(desktop.x.display()));
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, desktop.session.address());
    env.insert(u"HOME"_s, app.home());
    walker.setProcessEnvironment(env);
    walker.start(python, {QString::fromUtf8(ORLATCH_TAB_WALK), u"walk"_s, u"open"_s, u"课程 1"_s, u"walk"_s,
                          u"open"_s, u"词库"_s, u"walk"_s, u"open"_s, u"问所有录音"_s, u"walk"_s, u"read"_s, u"下次会议在哪天"_s, u"read"_s, u"下次会议在周一上午"_s,
                          u"open"_s, u"设置"_s, u"walk"_s, u"open"_s, u"录制"_s, u"walk"_s, u"open"_s, u"AI 接口"_s, u"walk"_s,
                          u"open"_s, u"模板"_s, u"walk"_s, u"open"_s, u"关于"_s, u"walk"_s});
    ASSERT_TRUE(eventually([&] { return walker.state() == QProcess::NotRunning; }, 240'000));
    const QByteArray out = walker.readAllStandardOutput();
    ASSERT_EQ(walker.exitCode(), 0) << walker.readAllStandardError().toStdString();
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 11) << out.toStdString();

    // The sidebar, its list of recordings and series one stop (where the keyboard stands in
    // it: the open page's row, else the one stood on last, else the first, the series
    // section's header), then the page's own controls.
    const auto sidebar = [](const QString& row, const QString& open = {}) {
        QStringList rows{u"push button: 新录制"_s, u"text: 搜索录音和内容"_s, u"push button: 问所有录音"_s, row,
                         u"push button: 词库"_s,   u"push button: 设置"_s,       u"push button: 帮助"_s};
        for (QString& s : rows)
            if (s.endsWith(u": "_s + open))
                s += u" ✓"_s;
        return rows;
    };
    // The settings' tab bar, the shown page's tab checked.
    const auto tabs = [](const QString& shown) {
        QStringList row;
        for (const QString& tab : {u"通用"_s, u"录制"_s, u"AI 接口"_s, u"模板"_s, u"关于"_s})
            row << u"page tab: "_s + tab + (tab == shown ? u" ✓"_s : QString());
        return row;
    };
    const QString settings = u"设置"_s;
    const QStringList pages[] = {
        sidebar(u"push button: 系列 ✓"_s) + QStringList{u"radio button: 听线上分享"_s, u"radio button: 线上开会 ✓"_s, u"radio button: 线下现场"_s,
                                  u"combo box: 语言：…"_s, u"combo box: 声音：整台电脑"_s, u"combo box: 麦克风：跟随系统"_s,
                                  u"combo box: 画面：不录"_s, u"push button: 提纲：没有"_s, u"push button: 开始录制"_s,
                                  u"link: 选择文件"_s, u"link: 粘贴链接"_s, u"push button: 录制前要知道的几件事"_s},
        sidebar(u"list item: 课程 1 ✓"_s) + QStringList{u"push button: 重命名…"_s, u"radio button: 录音 ✓"_s, u"radio button: 系列总结"_s,
                                          u"radio button: 跨场次问答"_s, u"list item: 1 讲座"_s},
        sidebar(u"list item: 课程 1"_s, u"词库"_s) + QStringList{u"push button: 加词"_s, u"push button: 批量添加"_s, u"push button: 导入…"_s,
                                        u"push button: 导出"_s, u"text: 搜索词或认错的写法"_s, u"radio button: 全部 ✓"_s,
                                        u"radio button: 带替换规则"_s, u"radio button: 只是词"_s, u"radio button: 可能不需要"_s,
                                        u"combo box: 最近加入"_s},
        // The question asked before, its answer's citation a link of its own, the recording it cites.
        sidebar(u"list item: 课程 1"_s, u"问所有录音"_s) + QStringList{u"push button: 清空问答记录"_s, u"text: 问题"_s,
                u"radio button: 全部录音 ✓"_s, u"radio button: 最近 7 天"_s, u"radio button: 最近 30 天"_s,
                u"radio button: 课程"_s, u"radio button: 自选日期…"_s, u"push button: 哪几次提到过…"_s,
                u"push button: 前后说法有没有变化"_s, u"link: 讲座 · 00:06"_s, u"push button: 讲座"_s,
                u"push button: 找到的原话（1 段）"_s, u"push button: 「下次会议在哪天？」的更多操作"_s},
        sidebar(u"list item: 课程 1"_s, settings) + tabs(u"通用"_s) + QStringList{u"check box: 开机自启"_s,
                u"push button: 界面语言"_s, u"push button: 开始 / 停止录制的快捷键"_s,
                u"push button: 标记重点的快捷键（录制中）"_s, u"push button: 暂停 / 继续的快捷键（录制中）"_s,
                u"check box: 屏幕录制 ✓"_s, u"check box: 麦克风 ✓"_s, u"check box: 通知（可选）"_s, u"push button: 识别语言"_s},
        sidebar(u"list item: 课程 1"_s, settings) + tabs(u"录制"_s) + QStringList{u"push button: 识别语言"_s,
                u"check box: 录完自动生成总结 ✓"_s, u"check box: 自动校对转写稿 ✓"_s, u"check box: 区分说话人 ✓"_s,
                u"push button: 长时间没声音自动停止"_s, u"push button: 总结语言"_s, u"push button: 在文件管理器中打开"_s,
                u"push button: 发现会议时"_s, u"check box: 会议结束后自动停止 ✓"_s, u"push button: 选择文件夹…"_s,
                u"check box: 自动认出说话人 ✓"_s},
        sidebar(u"list item: 课程 1"_s, settings) + tabs(u"AI 接口"_s) + QStringList{u"push button: 复制命令"_s,
                u"push button: 下载 Codex"_s, u"push button: 复制配置"_s, u"push button: 添加接口"_s},
        sidebar(u"list item: 课程 1"_s, settings) + tabs(u"模板"_s) + QStringList{u"push button: 新建模板"_s},
        sidebar(u"list item: 课程 1"_s, settings) + tabs(u"关于"_s) + QStringList{u"push button: 检查更新"_s,
                u"push button: 更新说明"_s, u"push button: 联系我们"_s, u"push button: 导出日志"_s, u"push button: 开源许可"_s},
    };
    // The walks, with the ask page's two readings after its walk.
    const QList<QByteArray> walks = lines.first(4) + lines.mid(6);
    for (qsizetype i = 0; i < walks.size(); ++i) {
        QStringList problems;
        EXPECT_EQ(round(QJsonDocument::fromJson(walks[i]).array(), u"push button: 新录制"_s, &problems), pages[i])
            << "page " << i;
        EXPECT_EQ(problems, QStringList()) << "page " << i;
    }
    // The question and its answer read out as text, the citation inside the answer's words.
    const struct {
        QByteArray line;
        QString text;
    } readings[] = {{lines[4], u"下次会议在哪天？"_s}, {lines[5], u"下次会议在周一上午 讲座 · 00:06。"_s}};
    for (const auto& r : readings) {
        const QJsonObject node = QJsonDocument::fromJson(r.line).object();
        EXPECT_EQ(node[u"role"_s].toString(), u"label"_s) << r.line.toStdString();
        EXPECT_TRUE(node[u"text"_s].toString().contains(r.text)) << r.line.toStdString();
    }
}
