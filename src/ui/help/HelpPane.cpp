/*
 * Fills and drives the help page: three step cards, a list of questions and a table of shortcuts,
 * each a list model owned by the pane. The questions are set once in the constructor, while
 * followHotKeys() writes the steps and shortcuts again whenever the user's hot keys change. A
 * question's id is the thread through it all: toggle() opens by it, and runAction() picks by it
 * what the button under the answer does. Ways out of the page go through HelpServices, whose
 * functions may each be left empty.
 */
#include "ui/help/HelpPane.h"

#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "core/AppPaths.h"
#include "platform/desktop/SoundSettings.h"
#include "services/UpdateChecker.h"
#include "services/UpdateSite.h"
#include "ui/help/HelpRows.h"
#include "ui/onboarding/SpotlightCenter.h"

#include <QDesktopServices>
#include <QKeySequence>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Takes the portable spelling, such as "Ctrl+N", and gives it back as the platform writes it, so
// the table reads like the rest of the desktop.
QString keys(const char* portable) { return QKeySequence(QString::fromLatin1(portable)).toString(QKeySequence::NativeText); }

}  // namespace

// The settings pointer stays null here, which settings() reads as the standard settings.
HelpServices HelpServices::standard()
{
    HelpServices s;
    s.soundSettingsAvailable = [] { return SoundSettings::available(); };
    s.openSoundSettings = [] { SoundSettings::open(); };
    s.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    s.contactSupport = [] { UpdateChecker::shared().contactSupport(); };
    return s;
}

// The three models get the pane as parent, so Qt deletes them with it and the raw pointers need no
// cleanup. The model is held by reference and has to outlive the pane.
HelpPane::HelpPane(AppModel& model, HelpServices services, QObject* parent)
    : QObject(parent),
      model_(model),
      services_(std::move(services)),
      steps_(new HelpRows({"n", "title", "text"}, this)),
      questions_(new HelpQuestions(this)),
      shortcuts_(new HelpRows({"label", "keys"}, this)),
      open_(u"setup"_s)
{
    // Asked once, so the answer holds for the pane's lifetime. An empty function counts as "not
    // available"; calling it would throw.
    const bool soundSettings = services_.soundSettingsAvailable && services_.soundSettingsAvailable();
    // The last text of a question is its button label, and an empty one means no button. A
    // question with a label needs a branch for its id in runAction(), or its button does nothing;
    // today these are setup, noSound, privacy and report.
    QList<HelpQuestions::Question> list = {
        {u"setup"_s, tr("第一次用：怎么接 AI 接口？"),
         tr("录音和转文字都在这台电脑上完成，不需要任何服务。总结、报告和问答有两种接法。\n\n"
            "效果最好：用你自己的 AI 账号，四步：\n"
            "1. 点「添加接口」，选你用的服务商（地址和模型名称会自己填好）；\n"
            "2. 点「获取 Key」，在服务商网站新建一个 Key，复制回来粘贴；\n"
            "3. 按服务商的文档核对模型名称，比如 deepseek-chat；\n"
            "4. 点「测试连接」：连接成功就保存好了；不是使用中的接口，再点「设为使用中」。\n\n"
            "列表里没有的服务商，或者自己搭的中转服务，选「自定义…」，填它给的地址（通常以 /v1 结尾）。\n\n"
            "不用账号：在设置 › AI 接口里下载「本机 AI」（约 2.7 GB），不用 API Key，录音也不出这台电脑，只是慢一些、没那么准。"
            "它要先装好 llama.cpp 的 llama-server（Debian 12 没有它的软件包）。"),
         tr("打开 AI 接口设置")},
        {u"noSound"_s, tr("录出来没有声音？"),
         tr("开始之前先放一段声音，看录制页的音量条：标着「电脑声音」的那条应该在跳。"
            "不跳的话，多半是声音服务里没有能录的输出：打开声音设置，确认有一个输出设备在用（录电脑声音录的就是它），麦克风也没被静音。"
            "只录一个 App 时，那个 App 要开着，并且正在放声音。"),
         soundSettings ? tr("帮我打开这个设置") : QString()},
        {u"echo"_s, tr("对方的声音录了两遍？"),
         tr("电脑外放时，麦克风又把喇叭里的声音录了一遍。戴上耳机；或者只听不说时，在录制页的「麦克风」里选「关」，或者直接选「听线上分享」。用电脑自带的喇叭和麦克风时，试听音量条下面也会提醒。"),
         {}},
        {u"noise"_s, tr("提示音、音乐也被录进去了？"),
         tr("默认录的是整台电脑的声音。在录制页的声音来源里选开会用的 App（比如 Zoom、Teams、Chrome），就只录这个 App；"
            "列表里没有的 App，用「添加其他 App…」加进来。浏览器会把它所有网页的声音一起带进来。"),
         {}},
        {u"misheard"_s, tr("专有名词总是听错？"),
         tr("把正确写法加进「词库」，常听错的写法记成替换规则。AI 校对和总结会按词库改；语音识别本身暂时不认词库，所以原始识别结果里还会错。"),
         {}},
        {u"speakers"_s, tr("文字稿里的「说话人 1、2」分错了？"),
         tr("说话人是在这台电脑上按声音分的：几个人同时说、很短的插话、声音相近的人，容易分错。"
            "点段落上方的名字，可以给说话人改名、和另一个人合并，或者把这一段改给别人（「这一段其实是」）。"
            "离麦克风远的声音可能被当成另一个人，这时页面会建议合并。只有一个人说话的录音不显示名字。"
            "你填过名字的人，声音会被记住，以后的录音里自动标上；这可以在设置 › 录制 › 认识的声音里关掉或删掉。"),
         {}},
        {u"meeting"_s, tr("开会时能自动开始、结束时自动停吗？"),
         tr("能。Zoom、Teams、Webex、Slack 或 Discord，或者浏览器里的 Google Meet、Teams 开始用麦克风时，右上角会提示「录这个会议」，"
            "它会录这个 App 的声音和麦克风。会议结束（App 不再用麦克风、也没有声音）后倒数 15 秒停止，点「继续录」可以接着录。"
            "在设置 › 录制 › 会议里可以改成马上开始，或者关掉。浏览器里的会议要在 X11 桌面里才认得出；Orlatch 要开着（在托盘里就行）。"),
         {}},
        {u"aiTools"_s, tr("能在 Claude 或 Codex 里问我的录音吗？"),
         tr("能。在设置 › AI 接口 › 连接 AI 工具里点「连接」：Claude 桌面版会弹出安装窗口（点「安装」），Claude Code 和 Codex 马上就连好（Codex 从新对话开始）。"
            "之后直接在工具里问；回答会写明是哪条录音、哪个时间，点链接会先打开浏览器，再在 Orlatch 里播放那一刻。"
            "Orlatch 关着也能用，工具只读不改；它们读到的内容会发给工具背后的公司。"),
         {}},
        {u"region"_s, tr("只想录屏幕的一部分？"),
         tr("在录制页把「画面」设成「录」。开始后先选窗口，再选范围：这个窗口、整个屏幕，或者「自定义」，在截图上框出一块（比如只要幻灯片），按回车开始。"
            "按 Esc 这一次就只录声音。下次录制会记得上次的选择和范围。"),
         {}},
        {u"blank"_s, tr("录下来的视频是白屏？"),
         tr("录的是浏览器窗口时，窗口被完全挡住、最小化或切到别的桌面，浏览器就停止画画面。露出一角就行；被挡住时 Orlatch 会提醒你。"),
         {}},
        {u"privacy"_s, tr("录音会上传到哪里？"),
         tr("录音和视频都存在这台电脑上（~/.local/share/Orlatch），转文字也在本机完成。只有总结、校对和问答会把文字发给你在设置里接的 AI 服务；"
            "接上 Claude 或 Codex 之后，它们读到的内容会发给各自的公司。"),
         tr("在文件管理器中打开这个文件夹")},
        {u"provider"_s, tr("总结和报告没出来？"),
         tr("去设置 › AI 接口，确认有一个「使用中」的接口、API Key 填对了，额度也够。失败的录音在侧栏会标「总结失败」，点进去可以重新生成。"),
         {}},
        {u"report"_s, tr("遇到问题，怎么告诉我们？"),
         tr("写信到 %1，说说出问题时你在做什么。能附上日志最好（设置 › 关于 › 导出日志）。日志只记 Orlatch 做了什么、哪里出了错，不记录音的内容，也不记 API Key。")
             .arg(UpdateSite::supportAddress()),
         tr("联系我们")},
    };
    questions_->setQuestions(std::move(list));
    // HelpQuestions keeps its own copy of the open id and starts with none, so it is told here and
    // again on each toggle().
    questions_->setOpen(open_);
    connect(&model_, &AppModel::hotKeysChanged, this, &HelpPane::followHotKeys);
    // The signal covers later changes only; this first call is what fills the steps and shortcuts.
    followHotKeys();
}

HelpPane::~HelpPane() = default;

QObject* HelpPane::stepsObject() const { return steps_; }
QObject* HelpPane::questionsObject() const { return questions_; }
QObject* HelpPane::shortcutsObject() const { return shortcuts_; }

Settings& HelpPane::settings() const { return services_.settings ? *services_.settings : Settings::standard(); }

// Hands over both tables whole and leaves it to HelpRows::update() to find what differs. After the
// first fill the row counts stay the same, so a new mark key changes just the second step and the
// second shortcut, and the other rows are left alone.
void HelpPane::followHotKeys()
{
    const QString record = model_.hotKey(AppModel::HotKeyRole::record).displayText();
    const QString mark = model_.hotKey(AppModel::HotKeyRole::mark).displayText();
    // The texts of a row are matched to roles by position: number, title, text, in the order given
    // to the constructor.
    steps_->update({
        {u"1"_s, tr("选场景，开始录"),
         tr("听线上分享、线上开会或线下现场。看试听音量条在跳就可以开始；开始后窗口可以关掉，录音在托盘里继续。")},
        {u"2"_s, tr("听到重点按 %1").arg(mark), tr("不用切回来，在原来的窗口里按就行。报告会把这些地方单独列出来。")},
        {u"3"_s, tr("停止，等报告"), tr("转文字在这台电脑上完成；总结和报告由你在设置里接的 AI 来写。")},
    });
    // Label first, then keys. Only the first two rows come from the user's hot keys; the others
    // are fixed here and must be edited by hand when a shortcut changes.
    shortcuts_->update({
        {tr("开始或停止录制（任何地方）"), record},
        {tr("标记这里（录制或回放时）"), mark},
        {tr("新录制"), keys("Ctrl+N")},
        {tr("搜索录音"), keys("Ctrl+K")},
        {tr("问这场录音"), keys("Ctrl+J")},
        {tr("播放 / 暂停"), tr("空格")},
        {tr("后退 / 前进 5 秒；看幻灯片时翻页"), u"← →"_s},
        {tr("显示 / 收起视频小窗"), u"V"_s},
        {tr("在文字稿里查找"), keys("Ctrl+F")},
        {tr("复制为 Markdown（时间能点回 Orlatch）"), keys("Ctrl+Shift+C")},
    });
}

void HelpPane::toggle(const QString& id)
{
    // With "setup" open, toggle("echo") makes open_ "echo", which closes "setup" as well; a second
    // toggle("echo") leaves it empty, with no question open.
    open_ = open_ == id ? QString() : id;
    questions_->setOpen(open_);
    // Sent after the question model is updated, so a listener finds both in agreement.
    emit openChanged();
}

// An id without a branch is ignored, and so is one whose service was left empty.
void HelpPane::runAction(const QString& id)
{
    if (id == u"setup"_s) {
        // Stored before the route changes, so the page to show is already set when the settings
        // open.
        settings().set(u"settingsPage"_s, u"ai"_s);
        model_.setRoute(Route::settings());
    } else if (id == u"noSound"_s) {
        if (services_.openSoundSettings)
            services_.openSoundSettings();
    } else if (id == u"privacy"_s) {
        if (services_.openFolder)
            services_.openFolder(AppPaths::root());
    } else if (id == u"report"_s) {
        if (services_.contactSupport)
            services_.contactSupport();
    }
}

void HelpPane::reopenGuide()
{
    SpotlightCenter::shared();
    SpotlightCenter::resetAll();
    // The guide is not opened from here: this flag in the settings is all that asks for it.
    settings().set(u"welcomeAgain"_s, true);
}
