/*
 * Holds the fixed passages that the language recognition tests feed to the engines. The tests
 * expect a set language for each passage and, from fastText, a probability of at least 0.9, so
 * editing or shortening a text can move a result across that line. The variables are inline, so
 * several sources can include the header and still share one object apiece.
 */
#pragma once

// Natural passages for language recognition: Chinese in both scripts, English,
// and a Chinese talk full of English product names.

#include <QString>

namespace SampleTexts {

inline const QString chinese = QStringLiteral(
    "今天我们来聊一聊怎样把一场两个小时的讲座整理成一份真正有用的笔记。很多人听完课以后，手里只有零零散散的几句话，"
    "过了一个星期就完全想不起来老师讲过什么。其实问题不在于记得不够多，而在于没有在听的时候就把内容分成几个层次。"
    "第一层是这节课最核心的结论，通常只有一两句话；第二层是支撑这个结论的几个观点，每个观点后面最好跟一个例子或者一个数字；"
    "第三层才是具体的方法和步骤，也就是你回去以后马上可以照着做的事情。我自己的习惯是，在听的时候只记时间点和关键词，"
    "回家以后再对照录音把每一段补完整。这样做的好处是，你不会因为忙着写字而错过老师后面讲的内容，而且有了时间点，"
    "想回头核对某一句原话的时候也很方便。另外，遇到不懂的地方不要当场纠结，先在旁边打一个问号，等到提问环节再集中去问。"
    "最后我想强调一点，笔记不是越长越好，一份好的笔记应该让一个没来听课的人也能看懂这节课到底讲了什么。");

// The same talk as the Simplified passage, without its last two sentences. Since the wording
// matches, the characters themselves have to tell the two scripts apart.
inline const QString traditionalChinese = QStringLiteral(
    "今天我們來聊一聊怎樣把一場兩個小時的講座整理成一份真正有用的筆記。很多人聽完課以後，手裡只有零零散散的幾句話，"
    "過了一個星期就完全想不起來老師講過什麼。其實問題不在於記得不夠多，而在於沒有在聽的時候就把內容分成幾個層次。"
    "第一層是這節課最核心的結論，通常只有一兩句話；第二層是支撐這個結論的幾個觀點，每個觀點後面最好跟一個例子或者一個數字；"
    "第三層才是具體的方法和步驟，也就是你回去以後馬上可以照著做的事情。我自己的習慣是，在聽的時候只記時間點和關鍵詞，"
    "回家以後再對照錄音把每一段補完整。這樣做的好處是，你不會因為忙著寫字而錯過老師後面講的內容，而且有了時間點，"
    "想回頭核對某一句原話的時候也很方便。");

inline const QString english = QStringLiteral(
    "Today I want to talk about how to turn a two-hour lecture into notes that are actually useful. Most people leave "
    "a class with a handful of scattered sentences, and a week later they cannot remember what the teacher said at all. "
    "The problem is not that they wrote down too little. The problem is that they never sorted what they heard into "
    "layers while they were listening. The first layer is the one conclusion the whole session is built around, "
    "usually a sentence or two. The second layer is the handful of ideas that support it, each with an example or a "
    "number. Only the third layer holds the concrete steps, the things you can go home and do right away. My own "
    "habit is to write down nothing but times and key words during the talk, and to fill in each part afterwards "
    "while I listen to the recording again.");

// Expected to be recognised as zh-Hans despite the many Latin words, so the Chinese sentences must
// keep outweighing the English names.
inline const QString mixed = QStringLiteral(
    "这次分享主要讲我们团队怎么用 GitHub Actions 做持续集成。一开始我们用的是 Jenkins，后来发现维护成本太高，"
    "每次升级 plugin 都要花半天时间。迁移到 GitHub Actions 以后，我们把 build、test 和 deploy 拆成三个 workflow，"
    "每个 workflow 只做一件事。测试这一步我们用 pytest 加 coverage，覆盖率低于百分之八十就不允许 merge。"
    "部署的时候先发到 staging 环境，跑完 smoke test 再手动批准上线。这样一套流程下来，从提交代码到上线平均只要二十分钟，"
    "以前要两个小时。最后给大家一个建议：不要一上来就追求完美的 pipeline，先让最慢的那一步快起来，再慢慢优化其他环节。"
    "如果你们团队也在用 Docker，可以把镜像缓存起来，这样每次构建能省下好几分钟。");

}  // namespace SampleTexts
