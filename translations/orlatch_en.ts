<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AIConnect</name>
    <message>
        <source>文件不是 UTF-8 文本</source>
        <translation>The file isn’t UTF-8 text</translation>
    </message>
    <message>
        <source>Claude 桌面版</source>
        <translation>Claude desktop app</translation>
    </message>
    <message>
        <source>没找到 claude 命令</source>
        <translation>The claude command wasn’t found</translation>
    </message>
    <message>
        <source>这台电脑上没有装</source>
        <translation>Not installed on this computer</translation>
    </message>
    <message>
        <source>在 Claude 里点「安装」</source>
        <translation>Click “Install” in Claude</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Orlatch 换了位置，需要重新连接</source>
        <translation>Orlatch has moved; connect again</translation>
    </message>
    <message>
        <source>没连上</source>
        <translation>Couldn’t connect</translation>
    </message>
    <message>
        <source>没连上：</source>
        <translation>Couldn’t connect: </translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>安装包没做出来：</source>
        <translation>Couldn’t make the install package: </translation>
    </message>
    <message>
        <source>没能写入 Codex 的设置：</source>
        <translation>Couldn’t write Codex’s settings: </translation>
    </message>
    <message>
        <source>没能读取 Codex 的设置：</source>
        <translation>Couldn’t read Codex’s settings: </translation>
    </message>
    <message>
        <source>Codex 的设置里已有一个写法特殊的 orlatch，请用「复制配置」手动改</source>
        <translation>Codex’s settings already have an orlatch entry written in an unusual form; use “Copy Configuration” to change it by hand</translation>
    </message>
</context>
<context>
    <name>AIToolsSection</name>
    <message>
        <source>在终端里运行这条命令就能连上</source>
        <translation>Run this command in a terminal to connect</translation>
    </message>
    <message>
        <source>Claude 桌面版目前没有官方的 Linux 版。装了非官方的版本（有 ~/.config/Claude 文件夹）后，这里就能连接；别的工具可以用下面的「复制配置」。</source>
        <translation>There is no official Claude desktop app for Linux yet. Once an unofficial build is installed (with a ~/.config/Claude folder), you can connect it here; for other tools, use “Copy Configuration” below.</translation>
    </message>
    <message>
        <source>没有官方的 Linux 版</source>
        <translation>No official Linux version</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>下载 Codex</source>
        <translation>Download Codex</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制命令</source>
        <translation>Copy Command</translation>
    </message>
</context>
<context>
    <name>AIToolsSectionView</name>
    <message>
        <source>连接 AI 工具</source>
        <translation>Connect AI Tools</translation>
    </message>
    <message>
        <source>连上以后，直接在 Claude 或 Codex 里问你的录音，比如「上周三的会答应了客户什么」。它会自己搜、自己读，回答带录音名和时间点，点链接回到 Orlatch 从那一刻播放。Orlatch 关着也能用；工具只读录音，不会改动任何内容。</source>
        <translation>Once connected, ask Claude or Codex about your recordings directly, for example “What did we promise the client in last Wednesday’s meeting?”. It searches and reads on its own, and its answers name the recording and the moment; a link takes you back to Orlatch to play from there. This works even while Orlatch is closed; the tools only read recordings and never change anything. </translation>
    </message>
    <message>
        <source>AI 读到的内容会发给对应的公司处理（Claude 是 Anthropic，Codex 是 OpenAI）；Orlatch 自己不上传任何东西。</source>
        <translation>What the AI reads is sent to the company behind it (Anthropic for Claude, OpenAI for Codex); Orlatch itself uploads nothing.</translation>
    </message>
    <message>
        <source>其他工具（Cursor 等）</source>
        <translation>Other tools (Cursor and others)</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制配置</source>
        <translation>Copy Configuration</translation>
    </message>
    <message>
        <source>复制一段标准的 MCP 设置，粘贴到工具的 MCP 设置文件里</source>
        <translation>Copies a standard MCP configuration to paste into the tool’s MCP settings file</translation>
    </message>
    <message>
        <source>Codex 用 Orlatch 的工具前，要先问你吗？</source>
        <translation>Should Codex ask you before it uses Orlatch’s tools?</translation>
    </message>
    <message>
        <source>Orlatch 的工具只读录音，不会改动任何内容。选「不用问」，Codex 会直接用它们查你的录音；选「每次都问」，Codex 每次用之前先问你。</source>
        <translation>Orlatch’s tools only read recordings and never change anything. With “Don’t Ask”, Codex uses them to look through your recordings right away; with “Ask Every Time”, Codex asks you before each use.</translation>
    </message>
    <message>
        <source>不用问</source>
        <translation>Don’t Ask</translation>
    </message>
    <message>
        <source>每次都问</source>
        <translation>Ask Every Time</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>AboutPage</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Orlatch</source>
        <translation>Orlatch</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>更新说明</source>
        <translation>Release Notes</translation>
    </message>
    <message>
        <source>联系我们</source>
        <translation>Contact Us</translation>
    </message>
    <message>
        <source>导出日志</source>
        <translation>Export Log</translation>
    </message>
    <message>
        <source>开源许可</source>
        <translation>Open-Source Licences</translation>
    </message>
    <message>
        <source>文本文件</source>
        <translation>Text files</translation>
    </message>
    <message>
        <source>没能保存文件</source>
        <translation>Couldn’t Save the File</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>把你听的分享、课程和会议录下来，
在这台电脑上转成文字，再整理成总结和报告。</source>
        <translation>Records the talks, classes and meetings you listen to,
turns them into text on this computer, then into summaries and reports.</translation>
    </message>
    <message>
        <source>© 2026 Orlatch。录音和文字都存在你自己的电脑上；所用开源软件的许可见「开源许可」。</source>
        <translation>© 2026 Orlatch. Recordings and text stay on your own computer; the licences of the open-source software it uses are under “Open-Source Licences”.</translation>
    </message>
    <message>
        <source>日志记录了 Orlatch 做了什么、哪里出了错，不含录音内容和接口密钥。遇到问题时把这个文件附在邮件里发给我们。</source>
        <translation>The log records what Orlatch did and what went wrong, without any recording content or API keys. If something goes wrong, attach this file to an email to us.</translation>
    </message>
</context>
<context>
    <name>AnswerPanel</name>
    <message>
        <source>复制答案</source>
        <translation>Copy answer</translation>
    </message>
    <message>
        <source>收起（Esc）</source>
        <translation>Close (Esc)</translation>
    </message>
    <message>
        <source>之前问过</source>
        <translation>Asked before</translation>
    </message>
    <message>
        <source>重新回答</source>
        <translation>Answer again</translation>
    </message>
    <message>
        <source>清空记录</source>
        <translation>Clear history</translation>
    </message>
    <message>
        <source>清空这场录音的全部问答</source>
        <translation>Clear all questions about this recording</translation>
    </message>
    <message>
        <source>存为快捷提问</source>
        <translation>Save as quick question</translation>
    </message>
    <message>
        <source>以后点问答框就能看到它，一点就问（所有录音通用）</source>
        <translation>It will show when you click the question box, ready to ask with one click (for every recording)</translation>
    </message>
    <message>
        <source>接着问</source>
        <translation>Ask a follow-up</translation>
    </message>
</context>
<context>
    <name>AppChooser</name>
    <message>
        <source>选一个 App，只录它的声音</source>
        <translation>Choose an app to record only its sound</translation>
    </message>
    <message>
        <source>它的声音由系统统一播放，没法和别的软件分开。录它的时候请选「整台电脑播放的声音」。</source>
        <translation>Its sound is played by the system and cannot be separated from other software. To record it, choose “Everything this computer plays”.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>打开 Orlatch</source>
        <translation>Open Orlatch</translation>
    </message>
    <message>
        <source>退出 Orlatch</source>
        <translation>Quit Orlatch</translation>
    </message>
    <message>
        <source>还有事情没做完</source>
        <translation>Some work isn’t finished yet</translation>
    </message>
    <message>
        <source>继续等待</source>
        <translation>Keep Waiting</translation>
    </message>
    <message>
        <source>仍然退出</source>
        <translation>Quit Anyway</translation>
    </message>
    <message>
        <source>新录制</source>
        <translation>New Recording</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>不想等的话，关掉窗口就行：Orlatch 会在托盘里继续做完，做好了发通知。</source>
        <translation>If you don’t want to wait, just close the window: Orlatch keeps working in the tray and notifies you when it’s done.</translation>
    </message>
</context>
<context>
    <name>AppModel</name>
    <message>
        <source>还没有接 AI。打开设置 › AI 接口：可以下载「本机 AI」（约 2.7 GB，不用 API Key，录音内容不出这台电脑），或选一个服务商填上 API Key。</source>
        <translation>No AI is connected yet. Open Settings › AI Providers: download “Local AI” (about 2.7 GB, no API key needed, and your recordings never leave this computer), or choose a provider and enter its API key.</translation>
    </message>
    <message>
        <source>本机 AI 的模型还没下载完。打开设置 › AI 接口查看进度。</source>
        <translation>The local AI model hasn’t finished downloading. Open Settings › AI Providers to see its progress.</translation>
    </message>
    <message>
        <source>「%1」还没填 API Key。打开设置 › AI 接口，粘贴服务商给你的 Key。</source>
        <translation>“%1” has no API key yet. Open Settings › AI Providers and paste the key your provider gave you.</translation>
    </message>
    <message>
        <source>正在校对转写稿（%1/%2）…</source>
        <translation>Cleaning up the transcript (%1/%2)…</translation>
    </message>
    <message>
        <source>校对失败：每一段都没有拿到 AI 的回答。%1</source>
        <translation>Cleanup failed: the AI didn’t answer for any part of the transcript. %1</translation>
    </message>
    <message>
        <source>本机 AI 不做校对：小模型改错字常常改错。想校对，请在设置 › AI 接口里把一个 AI 服务商设为使用中。替换规则和常用词表照常生效。</source>
        <translation>Local AI doesn’t clean up transcripts: small models often get corrections wrong. To clean up, make an AI provider the active one in Settings › AI Providers. Replacement rules and your word list still apply.</translation>
    </message>
    <message>
        <source>正在校对转写稿…</source>
        <translation>Cleaning up the transcript…</translation>
    </message>
    <message>
        <source>总结正在生成，这次修改没有保存。等它写完再保存一次。</source>
        <translation>A summary is being written, so this edit wasn’t saved. Save it again once the summary is done.</translation>
    </message>
    <message>
        <source>修改没有保存：%1</source>
        <translation>Your edit wasn’t saved: %1</translation>
    </message>
    <message>
        <source>正在写系列总结…</source>
        <translation>Writing the series summary…</translation>
    </message>
    <message>
        <source>模型正在思考…</source>
        <translation>The model is thinking…</translation>
    </message>
    <message>
        <source>系列总结写好了，但没能存进资料库的 Series 文件夹。请检查磁盘空间和文件夹权限，再试一次。</source>
        <translation>The series summary was written but couldn’t be saved to the library’s Series folder. Check the disk space and folder permissions, then try again.</translation>
    </message>
    <message>
        <source>正在给 %1 场生成总结…</source>
        <translation>Writing missing summaries (%1)…</translation>
    </message>
    <message>
        <source>转写稿是空的，没有可总结的内容。</source>
        <translation>The transcript is empty, so there’s nothing to summarize.</translation>
    </message>
    <message>
        <source>正在连接 %1…</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>总结好了</source>
        <translation>Summary ready</translation>
    </message>
    <message>
        <source>总结失败</source>
        <translation>Summary failed</translation>
    </message>
    <message>
        <source>转写稿是空的，没有可整理的内容。</source>
        <translation>The transcript is empty, so there’s nothing to turn into a report.</translation>
    </message>
    <message>
        <source>没能移到回收站</source>
        <translation>Couldn’t move to the Trash</translation>
    </message>
    <message>
        <source>「%1」没能移到回收站（%2），还留在列表里。</source>
        <translation>“%1” couldn’t be moved to the Trash (%2), so it’s still in the list.</translation>
    </message>
    <message>
        <source>没有保存这次录制</source>
        <translation>This recording wasn’t kept</translation>
    </message>
    <message>
        <source>只录了 %1 秒，也没有说话的声音，像是误点了，已移到回收站。</source>
        <translation>It was only %1 seconds long with no speech, so it looked like an accidental click and was moved to the Trash.</translation>
    </message>
    <message>
        <source>没有找到幻灯片</source>
        <translation>No slides found</translation>
    </message>
    <message>
        <source>「%1」的视频里画面一直在动，或者没有停稳的页面。</source>
        <translation>The picture in the video of “%1” keeps moving, or never settles on a page.</translation>
    </message>
    <message>
        <source>幻灯片提取好了</source>
        <translation>Slides ready</translation>
    </message>
    <message>
        <source>「%1」找到 %2 张。</source>
        <translation>Found %2 in “%1”.</translation>
    </message>
    <message>
        <source>正在检查视频有没有黑边…</source>
        <translation>Checking the video for black bars…</translation>
    </message>
    <message>
        <source>正在区分说话人…</source>
        <translation>Telling the speakers apart…</translation>
    </message>
    <message>
        <source>%1 会议</source>
        <translation>%1 meeting</translation>
    </message>
    <message>
        <source>正在恢复中断的录制…</source>
        <translation>Recovering an interrupted recording…</translation>
    </message>
    <message>
        <source>「%1」上次没有正常结束，已经找回 %2 的录音。</source>
        <translation>“%1” didn’t end properly last time; %2 of its recording has been recovered.</translation>
    </message>
    <message>
        <source>「%1」上次没有正常结束，已经找回 %2 的录音，但没能重新转写，联网后再点「转成文字」。</source>
        <translation>“%1” didn’t end properly last time; %2 of its recording has been recovered, but it couldn’t be transcribed again. Click “Transcribe” once you’re online.</translation>
    </message>
    <message>
        <source>「%1」上次没有正常结束，已经找回 %2 的录音并重新转写。</source>
        <translation>“%1” didn’t end properly last time; %2 of its recording has been recovered and transcribed again.</translation>
    </message>
    <message>
        <source>已恢复中断的录制</source>
        <translation>Interrupted recording recovered</translation>
    </message>
    <message>
        <source>还是没能转成文字，多半是语音识别模型还下载不了（没联网）。录音已经保存好，联网后再点「转成文字」。</source>
        <translation>Still couldn’t transcribe, most likely because the speech model can’t be downloaded yet (no network). The recording is saved; click “Transcribe” once you’re online.</translation>
    </message>
    <message>
        <source>下载语音识别模型 %1%…</source>
        <translation>Downloading the speech model %1%…</translation>
    </message>
    <message>
        <source>重新转写没有成功：%1。原来的转写稿没有动。</source>
        <translation>Transcribing again didn’t work: %1. The original transcript is unchanged.</translation>
    </message>
    <message>
        <source>录音文件的内容已损坏，读不出来</source>
        <translation>The recording file is damaged and can’t be read</translation>
    </message>
    <message>
        <source>没能换回原来的转写稿，两份稿子都没有动。</source>
        <translation>Couldn’t switch back to the original transcript; both versions are unchanged.</translation>
    </message>
    <message>
        <source>网页报告没有整理成</source>
        <translation>Couldn’t make the web report</translation>
    </message>
    <message>
        <source>还没有接 AI。打开设置 › AI 接口，选一个服务商填上 API Key。本机 AI 现在下载不了：%1</source>
        <translation>No AI is connected yet. Open Settings › AI Providers, choose a provider and enter its API key. Local AI can’t be downloaded right now: %1</translation>
    </message>
    <message>
        <source>这台电脑没有「%1」的离线语音识别模型，这条录音转不成文字。录音已经保存好。</source>
        <translation>This computer has no offline speech recognition model for “%1”, so this recording can’t be turned into text. The recording is saved.</translation>
    </message>
    <message>
        <source>「%1」上次没有正常结束，已经找回 %2 的录音；这台电脑没有「%3」的离线语音识别模型，转不成文字。</source>
        <translation>“%1” didn’t end properly last time; %2 of its recording has been recovered. This computer has no offline speech recognition model for “%3”, so it can’t be turned into text.</translation>
    </message>
    <message>
        <source>录音较长，分段查找相关内容（%1/%2）…</source>
        <translation>Long recording: searching it part by part (%1/%2)…</translation>
    </message>
    <message>
        <source>正在回答…</source>
        <translation>Answering…</translation>
    </message>
    <message>
        <source>正在下载区分说话人的模型（约 21 MB，只下载一次）…</source>
        <translation>Downloading the speaker separation model (about 21 MB, only once)…</translation>
    </message>
    <message>
        <source>没能下载区分说话人的模型：%1。联网后在「⋯」菜单里点「区分说话人」再试。</source>
        <translation>Couldn’t download the speaker separation model: %1. Once you’re online, choose “Find Speakers” in the “⋯” menu to try again.</translation>
    </message>
    <message>
        <source>区分说话人没有成功：%1</source>
        <translation>Telling the speakers apart didn’t work: %1</translation>
    </message>
    <message>
        <source>这条录音里只听出一个人在说话，所以文字稿里不标名字。</source>
        <translation>Only one person could be heard in this recording, so the transcript shows no speaker names.</translation>
    </message>
    <message>
        <source>正在下载区分说话人的模型（%1%）…</source>
        <translation>Downloading the speaker separation model (%1%)…</translation>
    </message>
    <message>
        <source>正在区分说话人（%1%）…</source>
        <translation>Telling the speakers apart (%1%)…</translation>
    </message>
    <message>
        <source>说话人的改动暂时没能存进文件，会自动再存；改动还在。</source>
        <translation>Your speaker changes couldn’t be saved to the file yet; Orlatch keeps trying. The changes are kept.</translation>
    </message>
    <message>
        <source>录音文件读不出来，没能转成文字（%1）。录音文件还在，没有改动。</source>
        <translation>The recording’s sound file couldn’t be read, so it wasn’t transcribed (%1). The file is still there, unchanged.</translation>
    </message>
    <message>
        <source>语音识别没能完成，这次没转成文字（%1）。录音已经保存好，可以再点「转成文字」。</source>
        <translation>Speech recognition didn’t finish, so the recording wasn’t transcribed this time (%1). The recording is saved; you can click “Transcribe” again.</translation>
    </message>
    <message>
        <source>转好的文字没能存下来（%1）。录音已经保存好，可以再点「转成文字」。</source>
        <translation>The transcript couldn’t be saved (%1). The recording is saved; you can click “Transcribe” again.</translation>
    </message>
    <message>
        <source>先生成总结…</source>
        <translation>Writing the summary first…</translation>
    </message>
    <message>
        <source>原因不明</source>
        <translation>Unknown reason</translation>
    </message>
    <message>
        <source>总结没有写成，网页报告也就没法整理：%1</source>
        <translation>The summary could not be written, so the web report cannot be made: %1</translation>
    </message>
    <message>
        <source>%1（点这里打开）</source>
        <translation>%1 (click to open)</translation>
    </message>
    <message>
        <source>网页报告整理好了</source>
        <translation>Web report ready</translation>
    </message>
    <message>
        <source>录音本来就是这种语言，不用翻译。</source>
        <translation>The recording is already in this language; no translation needed.</translation>
    </message>
    <message>
        <source>这台电脑上的翻译暂不支持从「%1」翻成「%2」。</source>
        <translation>This computer can’t translate %1 into %2 yet.</translation>
    </message>
    <message>
        <source>翻译没有完成：译文文件写不进去（%1）。已经存好的段落保留着，可以再点一次接着翻。</source>
        <translation>Translation stopped: the translation file could not be written (%1). The paragraphs saved so far are kept; try again to continue.</translation>
    </message>
    <message>
        <source>翻译没有完成：%1。已经翻好的段落保留着，可以再点一次接着翻。</source>
        <translation>Translation stopped: %1. The translated paragraphs are kept; try again to continue.</translation>
    </message>
    <message>
        <source>翻译要用的语言包没有下载好，联网后再试一次。</source>
        <translation>The language pack needed for translation isn’t installed; connect to the internet and try again.</translation>
    </message>
    <message>
        <source>标题没有改成：%1</source>
        <translation>The title was not changed: %1</translation>
    </message>
    <message numerus="yes">
        <source>还有 %n 段没翻好，第一段在 %1。</source>
        <translation>
            <numerusform>%n paragraph is still untranslated; it is at %1.</numerusform>
            <numerusform>%n paragraphs are still untranslated; the first is at %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>视频没能移到回收站</source>
        <translation>Couldn’t move the video to the Trash</translation>
    </message>
    <message>
        <source>「%1」的视频没能移到回收站（%2），还留着。</source>
        <translation>The video of “%1” couldn’t be moved to the Trash (%2), so it’s still there.</translation>
    </message>
    <message>
        <source>这条录音还在录，录完再替换。</source>
        <translation>This recording is still being recorded; replace once it has finished.</translation>
    </message>
    <message>
        <source>这条录音正在转写或整理（%1），做完再替换。</source>
        <translation>This recording is being transcribed or processed (%1); replace once that is done.</translation>
    </message>
    <message>
        <source>这条录音的报告正在生成，做完再替换。</source>
        <translation>The report of this recording is being made; replace once it is done.</translation>
    </message>
    <message>
        <source>找不到这条录音了。</source>
        <translation>This recording can no longer be found.</translation>
    </message>
    <message>
        <source>这条录音还在录，录完才能改转写稿。</source>
        <translation>This recording is still being recorded; the transcript can be changed once it has finished.</translation>
    </message>
    <message>
        <source>这条录音正在转写或整理（%1），做完才能改转写稿。</source>
        <translation>This recording is being transcribed or processed (%1); the transcript can be changed once that is done.</translation>
    </message>
    <message>
        <source>这段没有存下：%1</source>
        <translation>This paragraph was not saved: %1</translation>
    </message>
    <message>
        <source>正在把录音转成文字</source>
        <translation>Transcribing the recording</translation>
    </message>
    <message>
        <source>正在从录音重新转写</source>
        <translation>Transcribing again from the recording</translation>
    </message>
    <message>
        <source>正在用「%1」重新转写</source>
        <translation>Transcribing again in %1</translation>
    </message>
    <message>
        <source>开始或停止录制</source>
        <translation>Start or stop recording</translation>
    </message>
    <message>
        <source>在录音里标记重点</source>
        <translation>Mark a moment in the recording</translation>
    </message>
    <message>
        <source>暂停或继续录制</source>
        <translation>Pause or resume recording</translation>
    </message>
</context>
<context>
    <name>ArchiveLimit</name>
    <message>
        <source>这个文件解压后太大，不像是词表</source>
        <translation>This file unpacks too large to be a word list</translation>
    </message>
    <message>
        <source>这个文件里的条目太多，不像是词表</source>
        <translation>This file has too many entries to be a word list</translation>
    </message>
    <message>
        <source>这个文件太大，不像是词表</source>
        <translation>This file is too large to be a word list</translation>
    </message>
    <message>
        <source>这个表格的行数超出了上限</source>
        <translation>This sheet has more rows than allowed</translation>
    </message>
    <message>
        <source>这个表格的列数超出了上限（最多 16384 列）</source>
        <translation>This sheet has more columns than allowed (at most 16384)</translation>
    </message>
    <message>
        <source>这个表格里有自定义的 XML 实体，为安全起见不读</source>
        <translation>This sheet declares its own XML entities and isn’t read, for safety</translation>
    </message>
</context>
<context>
    <name>AskAIRow</name>
    <message>
        <source>问 AI：「%1」</source>
        <translation>Ask AI: “%1”</translation>
    </message>
</context>
<context>
    <name>AskAll</name>
    <message>
        <source>全部录音</source>
        <translation>All recordings</translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
</context>
<context>
    <name>AskAllError</name>
    <message>
        <source>还没有带转写稿的录音。</source>
        <translation>No recordings with a transcript yet.</translation>
    </message>
    <message>
        <source>这个范围里没有录音。换一个范围再问。</source>
        <translation>No recordings in this range. Pick another range and ask again.</translation>
    </message>
    <message>
        <source>录音里没有找到和这个问题有关的内容。换个说法试试。</source>
        <translation>Nothing in the recordings matches this question. Try wording it differently.</translation>
    </message>
</context>
<context>
    <name>AskAllJobs</name>
    <message>
        <source>正在读录音…</source>
        <translation>Reading the recordings…</translation>
    </message>
    <message>
        <source>正在整理录音…</source>
        <translation>Gathering recordings…</translation>
    </message>
    <message>
        <source>正在理解问题…</source>
        <translation>Understanding the question…</translation>
    </message>
    <message>
        <source>正在查找相关原话…</source>
        <translation>Finding what was said…</translation>
    </message>
    <message>
        <source>正在回答…</source>
        <translation>Answering…</translation>
    </message>
    <message>
        <source>逐条细读（%1/%2）…</source>
        <translation>Reading closely (%1/%2)…</translation>
    </message>
</context>
<context>
    <name>AskAllPage</name>
    <message>
        <source>结束日期</source>
        <translation>End Date</translation>
    </message>
    <message>
        <source>开始日期</source>
        <translation>Start Date</translation>
    </message>
    <message>
        <source>清空问答记录</source>
        <translation>Clear History</translation>
    </message>
    <message>
        <source>问所有录音</source>
        <translation>Ask All Recordings</translation>
    </message>
    <message>
        <source>在你所有录音的转写稿里找相关的原话，再让 AI 只根据这些原话回答。点答案里的出处会打开那条录音，从那里播放。</source>
        <translation>Finds the passages that matter in the transcripts of all your recordings, and has the AI answer from those passages alone. Click a source in an answer to open that recording and play from there.</translation>
    </message>
    <message>
        <source>按意思查找已打开</source>
        <translation>Search by meaning is on</translation>
    </message>
    <message>
        <source>问你所有的录音：比如「哪几场讲过冷启动？各自怎么说的？」</source>
        <translation>Ask all your recordings: e.g. “Which sessions covered cold starts? What did each say?”</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>提问</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>可以问具体的事（「谁讲过怎么定价？」），也可以问整体（「这几个月学到最重要的三件事」）。答完可以接着追问。</source>
        <translation>Ask about something specific (“Who talked about pricing?”) or about the whole (“The three most important things I learned these months”). You can follow up after each answer.</translation>
    </message>
    <message>
        <source>从</source>
        <translation>From</translation>
    </message>
    <message>
        <source>到</source>
        <translation>To</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>AskAllPane</name>
    <message numerus="yes">
        <source>%n 条录音</source>
        <translation>
            <numerusform>%n recording</numerusform>
            <numerusform>%n recordings</numerusform>
        </translation>
    </message>
    <message>
        <source>正在建立查找索引 %1/%2</source>
        <translation>Building the search index %1/%2</translation>
    </message>
    <message>
        <source>哪几次提到过…</source>
        <translation>Which times mentioned…</translation>
    </message>
    <message>
        <source>前后说法有没有变化</source>
        <translation>Has what was said changed</translation>
    </message>
    <message>
        <source>哪几次提到过</source>
        <translation>Which times mentioned </translation>
    </message>
    <message>
        <source>关于这个话题，前后几次的说法有没有变化？</source>
        <translation>On this topic, has what was said changed from one time to the next?</translation>
    </message>
    <message>
        <source>全部录音</source>
        <translation>All recordings</translation>
    </message>
    <message>
        <source>最近 7 天</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <source>最近 30 天</source>
        <translation>Last 30 days</translation>
    </message>
    <message>
        <source>自选日期…</source>
        <translation>Choose dates…</translation>
    </message>
    <message numerus="yes">
        <source>这个范围里有 %n 条录音</source>
        <translation>
            <numerusform>%n recording in this scope</numerusform>
            <numerusform>%n recordings in this scope</numerusform>
        </translation>
    </message>
    <message>
        <source>范围选「全部录音」时，问题里说到的日期或系列（比如「上周那场」）会自动当作范围。</source>
        <translation>With “All recordings” chosen, a date or series named in the question (like “last week’s session”) becomes the scope by itself.</translation>
    </message>
    <message>
        <source>还没有接 AI：现在只会列出找到的原话。打开设置 › AI 接口，下载本机 AI 或填上 API Key，就能直接得到回答。</source>
        <translation>No AI is connected yet: for now only the passages found are listed. Open Settings › AI Providers, download the on-device AI or enter an API key to get answers.</translation>
    </message>
    <message>
        <source>找到的原话（%1 段）</source>
        <translation>Passages found (%1)</translation>
    </message>
    <message>
        <source>已逐条细读</source>
        <translation>Read in full</translation>
    </message>
    <message>
        <source>把 %1 条录音从头读一遍？</source>
        <translation>Read %1 recordings from start to end?</translation>
    </message>
    <message>
        <source>会把找到原话最多的几条录音整条读完，再重新回答，约 %1 次 AI 调用。用本机 AI 可能要几分钟。</source>
        <translation>The recordings with the most passages found are read in full and the question is answered again, in about %1 AI calls. With the on-device AI this may take a few minutes.</translation>
    </message>
    <message>
        <source>会把找到原话最多的几条录音整条读完，再重新回答，约 %1 次 AI 调用，会多花一些 AI 费用。</source>
        <translation>The recordings with the most passages found are read in full and the question is answered again, in about %1 AI calls, which costs a little more.</translation>
    </message>
    <message>
        <source>开始细读</source>
        <translation>Read in Full</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已删除的录音</source>
        <translation>Deleted recording</translation>
    </message>
    <message>
        <source>删除这条问答？</source>
        <translation>Delete this answer?</translation>
    </message>
    <message>
        <source>问题和它的回答都会删掉，不能恢复。</source>
        <translation>The question and its answer are deleted. This cannot be undone.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清空所有问答记录？</source>
        <translation>Clear all questions and answers?</translation>
    </message>
    <message>
        <source>所有问题和回答都会删掉，不能恢复。</source>
        <translation>Every question and answer is deleted. This cannot be undone.</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message numerus="yes">
        <source>逐条细读 %n 条录音</source>
        <translation>
            <numerusform>Read %n recording in full</numerusform>
            <numerusform>Read %n recordings in full</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AskBox</name>
    <message>
        <source>问这场录音…</source>
        <translation>Ask this recording…</translation>
    </message>
    <message>
        <source>问这场录音</source>
        <translation>Ask this recording</translation>
    </message>
</context>
<context>
    <name>AskEntryBlock</name>
    <message>
        <source>参考了</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>没找全？</source>
        <translation>Missing something?</translation>
    </message>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <source>「%1」的更多操作</source>
        <translation>More for “%1”</translation>
    </message>
    <message>
        <source>删除这条问答</source>
        <translation>Delete This Answer</translation>
    </message>
</context>
<context>
    <name>AskJobs</name>
    <message>
        <source>正在读转写稿…</source>
        <translation>Reading the transcript…</translation>
    </message>
    <message>
        <source>正在录音，本机 AI 要等录音结束才能回答。录完再问，或在设置 › AI 接口里换用别的接口。</source>
        <translation>A recording is running, and Local AI can answer only once it has ended. Ask again after the recording, or switch to another AI provider in Settings › AI Providers.</translation>
    </message>
    <message>
        <source>转写稿是空的，没有可以回答的内容。</source>
        <translation>The transcript is empty, so there’s nothing to answer from.</translation>
    </message>
    <message>
        <source>这个系列里的录音都没有转写稿。</source>
        <translation>None of the recordings in this series has a transcript.</translation>
    </message>
</context>
<context>
    <name>AskPanel</name>
    <message numerus="yes">
        <source>问过 %n 个问题，点开看</source>
        <translation>
            <numerusform>%n question asked, click to see it</numerusform>
            <numerusform>%n questions asked, click to see them</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AudioFileError</name>
    <message>
        <source>读不了原始录音文件：%1</source>
        <translation>Couldn’t read the original recording file: %1</translation>
    </message>
    <message>
        <source>压缩音频没能写完（可能是磁盘满了），原始录音已保留：%1</source>
        <translation>Couldn’t finish writing the compressed audio (the disk may be full). The original recording was kept: %1</translation>
    </message>
    <message>
        <source>压缩后的音频不完整，原始录音已保留：%1</source>
        <translation>The compressed audio is incomplete. The original recording was kept: %1</translation>
    </message>
    <message>
        <source>压缩后的音频没能放好，原始录音已保留：%1</source>
        <translation>Couldn’t put the compressed audio in place. The original recording was kept: %1</translation>
    </message>
    <message>
        <source>音频已压缩好，但原始录音没能删除：%1</source>
        <translation>The audio was compressed, but the original recording couldn’t be deleted: %1</translation>
    </message>
    <message>
        <source>读不了这个音频文件：%1</source>
        <translation>Couldn’t read this audio file: %1</translation>
    </message>
</context>
<context>
    <name>BackToPlaying</name>
    <message>
        <source>回到正在播放</source>
        <translation>Back to playing</translation>
    </message>
    <message>
        <source>转写稿重新跟着播放往下走</source>
        <translation>The transcript follows the playback again</translation>
    </message>
</context>
<context>
    <name>BrandSwitch</name>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>CaptionPanel</name>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>翻译成哪种语言（在这台电脑上翻，不上传）</source>
        <translation>Language to translate into (translated on this computer, nothing is uploaded)</translation>
    </message>
    <message>
        <source>字小一点</source>
        <translation>Smaller text</translation>
    </message>
    <message>
        <source>字大一点</source>
        <translation>Larger text</translation>
    </message>
    <message>
        <source>背景淡一点</source>
        <translation>Lighter background</translation>
    </message>
    <message>
        <source>背景深一点</source>
        <translation>Darker background</translation>
    </message>
    <message>
        <source>关掉字幕窗（下次录制不再自动打开）</source>
        <translation>Close captions (they won’t open by themselves at the next recording)</translation>
    </message>
    <message>
        <source>拖这里改大小</source>
        <translation>Drag here to resize</translation>
    </message>
</context>
<context>
    <name>CaptionView</name>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>等对方开口…</source>
        <translation>Waiting for someone to speak…</translation>
    </message>
    <message>
        <source>开始录制后，这里显示正在讲的话</source>
        <translation>Once you start recording, what is being said shows here</translation>
    </message>
    <message>
        <source>翻译要先下载「%1→%2」语言包</source>
        <translation>Translation needs the “%1→%2” language pack first</translation>
    </message>
    <message>
        <source>录音本来就是这种语言，只显示原文</source>
        <translation>The recording is already in this language; showing the original only</translation>
    </message>
    <message>
        <source>这台电脑上的翻译暂不支持从「%1」翻成「%2」，只显示原文</source>
        <translation>This computer can’t translate %1 into %2 yet; showing the original only</translation>
    </message>
    <message>
        <source>翻译出错了，先只显示原文；换一次语言可以重试</source>
        <translation>Translation failed; showing the original for now. Pick a language again to retry</translation>
    </message>
    <message>
        <source>翻译成</source>
        <translation>Translate to</translation>
    </message>
    <message>
        <source>原文</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>双语</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>译文</source>
        <translation>Translation</translation>
    </message>
</context>
<context>
    <name>CaptureError</name>
    <message>
        <source>连接声音服务</source>
        <translation>connecting to the sound server</translation>
    </message>
    <message>
        <source>读取设备</source>
        <translation>reading devices</translation>
    </message>
    <message>
        <source>准备录音</source>
        <translation>preparing to record</translation>
    </message>
    <message>
        <source>开始录音</source>
        <translation>starting to record</translation>
    </message>
    <message>
        <source>录音设备出错（%1，代码 %2）。</source>
        <translation>The recording device failed (%1, code %2).</translation>
    </message>
    <message>
        <source>没有找到可用的麦克风。</source>
        <translation>No usable microphone was found.</translation>
    </message>
    <message>
        <source>没有找到声音输出设备。</source>
        <translation>No sound output device was found.</translation>
    </message>
</context>
<context>
    <name>CloseButton</name>
    <message>
        <source>关闭引导</source>
        <translation>Close the guide</translation>
    </message>
    <message>
        <source>关闭引导，以后可以在帮助里再打开</source>
        <translation>Close the guide; you can open it again from Help</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
</context>
<context>
    <name>CorrectionsCard</name>
    <message>
        <source>勾选的会加进替换规则，以后所有录音的转写稿、总结和报告都自动这样改，正确写法也会加进词库（可在左侧「词库」里删）。AI 拿不准的也可能写错，不对的取消勾选。</source>
        <translation>Ticked ones become replacement rules: from now on every recording’s transcript, summary and report is corrected this way, and the right spelling goes into the vocabulary (you can remove it under “Vocabulary” on the left). The AI can be wrong when it is unsure: untick any that are not right.</translation>
    </message>
    <message>
        <source>加进替换规则</source>
        <translation>Add as Replacement Rules</translation>
    </message>
    <message>
        <source>不用了</source>
        <translation>No Thanks</translation>
    </message>
</context>
<context>
    <name>DateField</name>
    <message>
        <source>%1：后一天</source>
        <translation>%1: Day After</translation>
    </message>
    <message>
        <source>%1：前一天</source>
        <translation>%1: Day Before</translation>
    </message>
    <message>
        <source>前一天</source>
        <translation>Day before</translation>
    </message>
    <message>
        <source>后一天</source>
        <translation>Day after</translation>
    </message>
</context>
<context>
    <name>DockPlayer</name>
    <message>
        <source>后退 15 秒</source>
        <translation>Back 15 seconds</translation>
    </message>
    <message>
        <source>暂停（空格）</source>
        <translation>Pause (Space)</translation>
    </message>
    <message>
        <source>播放（空格）</source>
        <translation>Play (Space)</translation>
    </message>
    <message>
        <source>前进 15 秒</source>
        <translation>Forward 15 seconds</translation>
    </message>
    <message>
        <source>播放速度；也可以跳过没人说话的地方</source>
        <translation>Playback speed; can also skip where nobody speaks</translation>
    </message>
    <message>
        <source>总长 %1</source>
        <translation>Length %1</translation>
    </message>
    <message>
        <source>标记正在播的地方（%1 也行）</source>
        <translation>Mark what is playing now (or press %1)</translation>
    </message>
</context>
<context>
    <name>DockVideoButton</name>
    <message>
        <source>收起视频（V）</source>
        <translation>Hide the video (V)</translation>
    </message>
    <message>
        <source>在页面右下角显示视频小窗（V）</source>
        <translation>Show the video small at the bottom right of the page (V)</translation>
    </message>
    <message>
        <source>收起视频</source>
        <translation>Hide video</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
</context>
<context>
    <name>ErrorCard</name>
    <message>
        <source>打开系统设置</source>
        <translation>Open System Settings</translation>
    </message>
</context>
<context>
    <name>Exports</name>
    <message>
        <source> · 转写稿</source>
        <translation> · Transcript</translation>
    </message>
    <message>
        <source>录音</source>
        <translation>Recording</translation>
    </message>
</context>
<context>
    <name>EyebrowButton</name>
    <message>
        <source>放进系列</source>
        <translation>Add to Series</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>文件“%1”没能保存。</source>
        <translation>The file “%1” couldn’t be saved.</translation>
    </message>
    <message>
        <source>文件“%1”没能保存：文件夹“%2”不存在。</source>
        <translation>The file “%1” couldn’t be saved: the folder “%2” doesn’t exist.</translation>
    </message>
    <message>
        <source>文件“%1”没能保存：没有在文件夹“%2”里写文件的权限。</source>
        <translation>The file “%1” couldn’t be saved: you have no permission to write in the folder “%2”.</translation>
    </message>
    <message>
        <source>文件“%1”没能保存：文件夹“%2”只能读，不能写。</source>
        <translation>The file “%1” couldn’t be saved: the folder “%2” is read-only.</translation>
    </message>
    <message>
        <source>文件“%1”没能保存：磁盘没有空间了。</source>
        <translation>The file “%1” couldn’t be saved: the disk is full.</translation>
    </message>
    <message>
        <source>文件“%1”没能保存：文件名太长了，换个短一点的名字。</source>
        <translation>The file “%1” couldn’t be saved: the name is too long; choose a shorter one.</translation>
    </message>
    <message>
        <source>文件“%1”没能保存：那里已经有一个同名的文件夹。</source>
        <translation>The file “%1” couldn’t be saved: a folder of that name is already there.</translation>
    </message>
    <message>
        <source>文件“%1”没能保存：%2</source>
        <translation>The file “%1” couldn’t be saved: %2</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>在转写稿里查找</source>
        <translation>Find in the transcript</translation>
    </message>
    <message>
        <source>上一处（Shift+Ctrl+G）</source>
        <translation>Previous (Shift+Ctrl+G)</translation>
    </message>
    <message>
        <source>下一处（回车或 Ctrl+G）</source>
        <translation>Next (Return or Ctrl+G)</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>GapDelegate</name>
    <message>
        <source>中间略过了几段</source>
        <translation>A few paragraphs left out</translation>
    </message>
</context>
<context>
    <name>GeneralPage</name>
    <message>
        <source>首次打开时跳过了也没关系，在这里随时打开。切回 Orlatch 时状态会自动刷新。</source>
        <translation>Skipped them the first time? Turn them on here at any time. The states refresh when you come back to Orlatch.</translation>
    </message>
    <message>
        <source>权限</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>General</translation>
    </message>
    <message>
        <source>开机后 Orlatch 会待在托盘里，随时可以从那里开始录制。</source>
        <translation>After login, Orlatch waits in the tray, where you can start recording at any time.</translation>
    </message>
    <message>
        <source>开机自启</source>
        <translation>Open at Login</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Interface Language</translation>
    </message>
    <message>
        <source>重新打开 Orlatch</source>
        <translation>Reopen Orlatch</translation>
    </message>
    <message>
        <source>换语言要重新打开 Orlatch 才生效</source>
        <translation>A new language takes effect once Orlatch is reopened</translation>
    </message>
    <message>
        <source>GNOME 快捷键</source>
        <translation>GNOME Shortcuts</translation>
    </message>
    <message>
        <source>这个桌面不让程序自己占用全局快捷键：加到 GNOME 的自定义快捷键里，按下时 GNOME 叫 Orlatch 来做</source>
        <translation>This desktop lets no app take keys for the whole session: added to GNOME’s custom shortcuts, GNOME asks Orlatch when you press them</translation>
    </message>
</context>
<context>
    <name>GlobalHotKey</name>
    <message>
        <source>这个桌面不支持全局快捷键：需要 X11 会话（Wayland 下不能用）。</source>
        <translation>This desktop doesn’t support global shortcuts: they need an X11 session (they don’t work on Wayland).</translation>
    </message>
    <message>
        <source>这个快捷键已经被别的程序占用了，换一个试试。</source>
        <translation>This shortcut is already used by another app. Try a different one.</translation>
    </message>
    <message>
        <source>这个键不能用作快捷键。</source>
        <translation>This key can’t be used as a shortcut.</translation>
    </message>
</context>
<context>
    <name>GnomeKeysSection</name>
    <message>
        <source>GNOME 的自定义快捷键里有 Orlatch 的键：%1。</source>
        <translation>GNOME’s custom shortcuts hold Orlatch’s keys: %1.</translation>
    </message>
    <message>
        <source>从 GNOME 快捷键里删掉</source>
        <translation>Remove from GNOME Shortcuts</translation>
    </message>
    <message>
        <source>加到 GNOME 快捷键</source>
        <translation>Add to GNOME Shortcuts</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>已加到 GNOME 设置 › 键盘 › 自定义快捷键：%1。在那里也能改或删。</source>
        <translation>Added to GNOME Settings › Keyboard › Custom Shortcuts: %1. You can change or remove them there too.</translation>
    </message>
    <message>
        <source>已从 GNOME 的自定义快捷键里删掉 Orlatch 的键。</source>
        <translation>Orlatch’s keys were removed from GNOME’s custom shortcuts.</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>三步上手</source>
        <translation>Get Started in Three Steps</translation>
    </message>
    <message>
        <source>Orlatch 把一场分享或会议录下来，在你的电脑上转成文字，再整理成一份能读的报告。</source>
        <translation>Orlatch records a talk or meeting, turns it into text on your computer, and writes it up as a report you can read.</translation>
    </message>
    <message>
        <source>重新查看入门引导 ›</source>
        <translation>Show the welcome guide again ›</translation>
    </message>
    <message>
        <source>常见问题</source>
        <translation>Common Questions</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Keyboard Shortcuts</translation>
    </message>
</context>
<context>
    <name>HelpPane</name>
    <message>
        <source>录音和转文字都在这台电脑上完成，不需要任何服务。总结、报告和问答有两种接法。

效果最好：用你自己的 AI 账号，四步：
1. 点「添加接口」，选你用的服务商（地址和模型名称会自己填好）；
2. 点「获取 Key」，在服务商网站新建一个 Key，复制回来粘贴；
3. 按服务商的文档核对模型名称，比如 deepseek-chat；
4. 点「测试连接」：连接成功就保存好了；不是使用中的接口，再点「设为使用中」。

列表里没有的服务商，或者自己搭的中转服务，选「自定义…」，填它给的地址（通常以 /v1 结尾）。

不用账号：在设置 › AI 接口里下载「本机 AI」（约 2.7 GB），不用 API Key，录音也不出这台电脑，只是慢一些、没那么准。它要先装好 llama.cpp 的 llama-server（Debian 12 没有它的软件包）。</source>
        <translation>Recording and transcription happen on this computer and need no service. Summaries, reports and questions can be connected in two ways.

The best results: use your own AI account, in four steps:
1. Click “Add Provider” and pick your provider (the address and the model name fill themselves in);
2. Click “Get a Key”, create a key on the provider’s site, copy it and paste it here;
3. Check the model name against the provider’s documentation, such as deepseek-chat;
4. Click “Test Connection”: once it connects, it is saved; if it is not the provider in use, click “Make Active” too.

For a provider not in the list, or a relay you run yourself, choose “Custom…” and enter the address it gives you (usually ending in /v1).

Without an account: download “Local AI” in Settings › AI Providers (about 2.7 GB). No API key, and your recordings never leave this computer; it is just slower and less accurate. It needs llama.cpp’s llama-server installed first (Debian 12 has no package of it).</translation>
    </message>
    <message>
        <source>第一次用：怎么接 AI 接口？</source>
        <translation>First time: how do I connect an AI provider?</translation>
    </message>
    <message>
        <source>录音和转文字都在这台电脑上完成，不需要任何服务。总结、报告和问答有两种接法。

最省事：在设置 › AI 接口里下载「本机 AI」（约 2.7 GB）。不用 API Key，录音也不出这台电脑，只是慢一些、没那么准。

效果最好：用你自己的 AI 账号，四步：
1. 点「添加接口」，选你用的服务商（地址会自己填好）；
2. 点「获取 Key」，在服务商网站新建一个 Key，复制回来粘贴；
3. 按服务商的文档填模型名称，比如 deepseek-chat；
4. 点「测试连接」，成功后再点「设为使用中」。

列表里没有的服务商，或者自己搭的中转服务，选「自定义…」，填它给的地址（通常以 /v1 结尾）。</source>
        <translation>Recording and transcription happen on this computer and need no service. Summaries, reports and questions can be connected in two ways.

The easiest: download “Local AI” in Settings › AI Providers (about 2.7 GB). No API key, and your recordings never leave this computer; it is just slower and less accurate.

The best results: use your own AI account, in four steps:
1. Click “Add Provider” and pick your provider (the address fills itself in);
2. Click “Get a Key”, create a key on the provider’s site, copy it and paste it here;
3. Enter the model name from the provider’s documentation, such as deepseek-chat;
4. Click “Test Connection”, and once it works, “Make Active”.

For a provider not in the list, or a relay you run yourself, choose “Custom…” and enter the address it gives you (usually ending in /v1).</translation>
    </message>
    <message>
        <source>打开 AI 接口设置</source>
        <translation>Open AI Provider Settings</translation>
    </message>
    <message>
        <source>录出来没有声音？</source>
        <translation>The recording has no sound?</translation>
    </message>
    <message>
        <source>开始之前先放一段声音，看录制页的音量条：标着「电脑声音」的那条应该在跳。不跳的话，多半是声音服务里没有能录的输出：打开声音设置，确认有一个输出设备在用（录电脑声音录的就是它），麦克风也没被静音。只录一个 App 时，那个 App 要开着，并且正在放声音。</source>
        <translation>Before you start, play some sound and watch the level meters on the record page: the one marked “Computer audio” should move. If it doesn’t, the sound server most likely has no output to record: open the sound settings and check that an output device is in use (that is what computer audio records) and that the microphone isn’t muted. When recording a single app, that app has to be open and playing sound.</translation>
    </message>
    <message>
        <source>帮我打开这个设置</source>
        <translation>Open This Setting for Me</translation>
    </message>
    <message>
        <source>对方的声音录了两遍？</source>
        <translation>The other side is recorded twice?</translation>
    </message>
    <message>
        <source>电脑外放时，麦克风又把喇叭里的声音录了一遍。戴上耳机；或者只听不说时，在录制页的「麦克风」里选「关」，或者直接选「听线上分享」。用电脑自带的喇叭和麦克风时，试听音量条下面也会提醒。</source>
        <translation>When sound plays through the speakers, the microphone records it a second time. Wear headphones; or, when you only listen, set “Microphone” on the record page to “Off”, or choose “Online talk”. With the computer’s built-in speakers and microphone, a note under the level meters reminds you too.</translation>
    </message>
    <message>
        <source>提示音、音乐也被录进去了？</source>
        <translation>Alert sounds and music got recorded too?</translation>
    </message>
    <message>
        <source>默认录的是整台电脑的声音。在录制页的声音来源里选开会用的 App（比如 Zoom、Teams、Chrome），就只录这个 App；列表里没有的 App，用「添加其他 App…」加进来。浏览器会把它所有网页的声音一起带进来。</source>
        <translation>By default the whole computer’s sound is recorded. Pick your meeting app (such as Zoom, Teams or Chrome) as the sound source on the record page to record only that app; add apps not in the list with “Add another app…”. A browser brings in the sound of all its pages.</translation>
    </message>
    <message>
        <source>专有名词总是听错？</source>
        <translation>Names and terms are always misheard?</translation>
    </message>
    <message>
        <source>把正确写法加进「词库」，常听错的写法记成替换规则。AI 校对和总结会按词库改；语音识别本身暂时不认词库，所以原始识别结果里还会错。</source>
        <translation>Add the right spelling to “Vocabulary”, and record common mishearings as replacement rules. AI proofreading and summaries follow the vocabulary; speech recognition itself doesn’t use it yet, so the raw transcript may still be wrong.</translation>
    </message>
    <message>
        <source>文字稿里的「说话人 1、2」分错了？</source>
        <translation>“Speaker 1, 2” are mixed up in the transcript?</translation>
    </message>
    <message>
        <source>说话人是在这台电脑上按声音分的：几个人同时说、很短的插话、声音相近的人，容易分错。点段落上方的名字，可以给说话人改名、和另一个人合并，或者把这一段改给别人（「这一段其实是」）。离麦克风远的声音可能被当成另一个人，这时页面会建议合并。只有一个人说话的录音不显示名字。你填过名字的人，声音会被记住，以后的录音里自动标上；这可以在设置 › 录制 › 认识的声音里关掉或删掉。</source>
        <translation>Speakers are told apart by voice on this computer: people talking at once, very short interjections and similar voices are easily mixed up. Click the name above a paragraph to rename a speaker, merge them with another, or give this paragraph to someone else (“This part is actually”). A voice far from the microphone may be taken for another person; the page then suggests merging. Recordings with a single speaker show no names. Voices you have named are remembered and labelled in later recordings; you can turn this off or delete them in Settings › Recording › Known Voices.</translation>
    </message>
    <message>
        <source>开会时能自动开始、结束时自动停吗？</source>
        <translation>Can recording start and stop with a meeting by itself?</translation>
    </message>
    <message>
        <source>能。Zoom、Teams、Webex、Slack 或 Discord，或者浏览器里的 Google Meet、Teams 开始用麦克风时，右上角会提示「录这个会议」，它会录这个 App 的声音和麦克风。会议结束（App 不再用麦克风、也没有声音）后倒数 15 秒停止，点「继续录」可以接着录。在设置 › 录制 › 会议里可以改成马上开始，或者关掉。浏览器里的会议要在 X11 桌面里才认得出；Orlatch 要开着（在托盘里就行）。</source>
        <translation>Yes. When Zoom, Teams, Webex, Slack or Discord, or Google Meet or Teams in a browser, starts using the microphone, “Record This Meeting” appears at the top right; it records that app’s sound and your microphone. When the meeting ends (the app no longer uses the microphone and plays no sound), recording stops after a 15-second countdown; click “Keep recording” to go on. In Settings › Recording › Meetings you can make it start at once, or turn it off. Meetings in a browser are recognised only on an X11 desktop; Orlatch has to be running (in the tray is enough).</translation>
    </message>
    <message>
        <source>能在 Claude 或 Codex 里问我的录音吗？</source>
        <translation>Can I ask about my recordings in Claude or Codex?</translation>
    </message>
    <message>
        <source>能。在设置 › AI 接口 › 连接 AI 工具里点「连接」：Claude 桌面版会弹出安装窗口（点「安装」），Claude Code 和 Codex 马上就连好（Codex 从新对话开始）。之后直接在工具里问；回答会写明是哪条录音、哪个时间，点链接会先打开浏览器，再在 Orlatch 里播放那一刻。Orlatch 关着也能用，工具只读不改；它们读到的内容会发给工具背后的公司。</source>
        <translation>Yes. Click “Connect” in Settings › AI Providers › Connect AI Tools: Claude Desktop shows an install window (click “Install”); Claude Code and Codex are connected at once (Codex from a new conversation). Then just ask in the tool; answers name the recording and the time, and a link opens the browser first, then plays that moment in Orlatch. It works even while Orlatch is closed, and the tools only read, never change anything; what they read is sent to the company behind the tool.</translation>
    </message>
    <message>
        <source>只想录屏幕的一部分？</source>
        <translation>Want to record only part of the screen?</translation>
    </message>
    <message>
        <source>在录制页把「画面」设成「录」。开始后先选窗口，再选范围：这个窗口、整个屏幕，或者「自定义」，在截图上框出一块（比如只要幻灯片），按回车开始。按 Esc 这一次就只录声音。下次录制会记得上次的选择和范围。</source>
        <translation>On the record page set “Screen” to record. After you start, pick a window, then the area: that window, the whole screen, or “Custom” to draw a box on a screenshot (only the slides, say), and press Return to begin. Press Esc to record sound only this time. The next recording remembers your last choice and area.</translation>
    </message>
    <message>
        <source>录下来的视频是白屏？</source>
        <translation>The recorded video is blank?</translation>
    </message>
    <message>
        <source>录的是浏览器窗口时，窗口被完全挡住、最小化或切到别的桌面，浏览器就停止画画面。露出一角就行；被挡住时 Orlatch 会提醒你。</source>
        <translation>When you record a browser window that is fully covered, minimised or on another desktop, the browser stops drawing it. Leaving a corner visible is enough; Orlatch tells you when it is covered.</translation>
    </message>
    <message>
        <source>录音会上传到哪里？</source>
        <translation>Where are my recordings uploaded?</translation>
    </message>
    <message>
        <source>录音和视频都存在这台电脑上（~/.local/share/Orlatch），转文字也在本机完成。只有总结、校对和问答会把文字发给你在设置里接的 AI 服务；接上 Claude 或 Codex 之后，它们读到的内容会发给各自的公司。</source>
        <translation>Recordings and video stay on this computer (~/.local/share/Orlatch), and transcription happens here too. Only summaries, proofreading and questions send text to the AI provider you connected in Settings; once Claude or Codex is connected, what they read is sent to their companies.</translation>
    </message>
    <message>
        <source>在文件管理器中打开这个文件夹</source>
        <translation>Open This Folder in the File Manager</translation>
    </message>
    <message>
        <source>总结和报告没出来？</source>
        <translation>No summary or report?</translation>
    </message>
    <message>
        <source>去设置 › AI 接口，确认有一个「使用中」的接口、API Key 填对了，额度也够。失败的录音在侧栏会标「总结失败」，点进去可以重新生成。</source>
        <translation>Go to Settings › AI Providers and check that a provider is active, its API key is right and it has credit left. Recordings that failed are marked “Summary failed” in the sidebar; open one to generate it again.</translation>
    </message>
    <message>
        <source>遇到问题，怎么告诉我们？</source>
        <translation>Something went wrong: how do I tell you?</translation>
    </message>
    <message>
        <source>写信到 %1，说说出问题时你在做什么。能附上日志最好（设置 › 关于 › 导出日志）。日志只记 Orlatch 做了什么、哪里出了错，不记录音的内容，也不记 API Key。</source>
        <translation>Write to %1 and tell us what you were doing when it happened. Attaching the log helps most (Settings › About › Export Log). The log records only what Orlatch did and where it failed, never what was recorded or your API keys.</translation>
    </message>
    <message>
        <source>联系我们</source>
        <translation>Contact Us</translation>
    </message>
    <message>
        <source>选场景，开始录</source>
        <translation>Pick a scene and record</translation>
    </message>
    <message>
        <source>听线上分享、线上开会或线下现场。看试听音量条在跳就可以开始；开始后窗口可以关掉，录音在托盘里继续。</source>
        <translation>Online talk, online meeting or in person. Start once the level meters move; after that you can close the window and recording goes on in the tray.</translation>
    </message>
    <message>
        <source>听到重点按 %1</source>
        <translation>Press %1 at the key moments</translation>
    </message>
    <message>
        <source>不用切回来，在原来的窗口里按就行。报告会把这些地方单独列出来。</source>
        <translation>No need to switch back: press it in whatever window you are in. The report lists these moments on their own.</translation>
    </message>
    <message>
        <source>停止，等报告</source>
        <translation>Stop and wait for the report</translation>
    </message>
    <message>
        <source>转文字在这台电脑上完成；总结和报告由你在设置里接的 AI 来写。</source>
        <translation>Transcription happens on this computer; the summary and report are written by the AI you connected in Settings.</translation>
    </message>
    <message>
        <source>开始或停止录制（任何地方）</source>
        <translation>Start or stop recording (anywhere)</translation>
    </message>
    <message>
        <source>标记这里（录制或回放时）</source>
        <translation>Mark this moment (recording or playing back)</translation>
    </message>
    <message>
        <source>新录制</source>
        <translation>New recording</translation>
    </message>
    <message>
        <source>搜索录音</source>
        <translation>Search recordings</translation>
    </message>
    <message>
        <source>问这场录音</source>
        <translation>Ask this recording</translation>
    </message>
    <message>
        <source>播放 / 暂停</source>
        <translation>Play / pause</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>后退 / 前进 5 秒；看幻灯片时翻页</source>
        <translation>Back / forward 5 seconds; turn slides while viewing them</translation>
    </message>
    <message>
        <source>显示 / 收起视频小窗</source>
        <translation>Show / hide the small video window</translation>
    </message>
    <message>
        <source>在文字稿里查找</source>
        <translation>Find in the transcript</translation>
    </message>
    <message>
        <source>复制为 Markdown（时间能点回 Orlatch）</source>
        <translation>Copy as Markdown (times link back to Orlatch)</translation>
    </message>
</context>
<context>
    <name>ImportError</name>
    <message>
        <source>读不出这个文件的声音（%1）</source>
        <translation>Couldn&apos;t read this file&apos;s sound (%1)</translation>
    </message>
    <message>
        <source>这个文件里没有声音</source>
        <translation>This file has no sound</translation>
    </message>
    <message>
        <source>读不了这个文件：它可能坏了，或者不是音频、视频文件</source>
        <translation>Can&apos;t read this file: it may be damaged, or not an audio or video file</translation>
    </message>
</context>
<context>
    <name>ImportItem</name>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>排队中</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>准备下载工具</source>
        <translation>Getting the download tool</translation>
    </message>
    <message>
        <source>下载 %1%</source>
        <translation>Downloading %1%</translation>
    </message>
    <message>
        <source>导入声音</source>
        <translation>Importing sound</translation>
    </message>
    <message>
        <source>转写</source>
        <translation>Transcribing</translation>
    </message>
    <message>
        <source>转写 %1 / %2 分钟</source>
        <translation>Transcribing %1 / %2 min</translation>
    </message>
    <message>
        <source>没导入成功</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>然后总结</source>
        <translation>Then summarize</translation>
    </message>
    <message>
        <source>转写完就好</source>
        <translation>Done after transcribing</translation>
    </message>
    <message>
        <source>然后转写、总结</source>
        <translation>Then transcribe and summarize</translation>
    </message>
    <message>
        <source>然后转写</source>
        <translation>Then transcribe</translation>
    </message>
</context>
<context>
    <name>ImportWorker</name>
    <message>
        <source>没能在录音文件夹里新建这条录音。</source>
        <translation>Couldn&apos;t create this recording in the recordings folder.</translation>
    </message>
    <message>
        <source>导入没有完成：</source>
        <translation>The import didn&apos;t finish: </translation>
    </message>
    <message>
        <source>。可以删掉这条再试一次。</source>
        <translation>. You can delete it and try again.</translation>
    </message>
    <message>
        <source>正在导入「</source>
        <translation>Importing the sound of “</translation>
    </message>
    <message>
        <source>」的声音…</source>
        <translation>”…</translation>
    </message>
    <message>
        <source>正在复制视频…</source>
        <translation>Copying the video…</translation>
    </message>
    <message>
        <source>视频的格式没法直接放进来，只导入了声音。</source>
        <translation>The video&apos;s format can&apos;t be used as it is; only the sound was imported.</translation>
    </message>
    <message>
        <source>这个文件没有识别出文字。如果讲的不是「</source>
        <translation>No words were recognized in this file. If it isn&apos;t in “</translation>
    </message>
    <message>
        <source>」，在「新录制」页换好识别语言，删掉这条再导入一次。</source>
        <translation>”, choose the right speech language on the New Recording page, delete this one and import it again.</translation>
    </message>
    <message>
        <source>下载链接导入工具 yt-dlp？</source>
        <translation>Download the link import tool yt-dlp?</translation>
    </message>
    <message>
        <source>从网页链接导入要用开源的下载工具 yt-dlp，这台电脑上还没有。Orlatch 会从 yt-dlp 在 GitHub 的发布页下载它，核对校验码后放在自己的数据文件夹里，以后每次用前再核对一遍。</source>
        <translation>Importing from a web link needs the open-source downloader yt-dlp, which this computer does not have yet. Orlatch downloads it from yt-dlp&apos;s release page on GitHub, checks its checksum, keeps it in its own data folder, and checks it again before every use.</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>没有下载链接导入要用的工具 yt-dlp，这个链接没有导入。</source>
        <translation>The link import tool yt-dlp was not downloaded, so this link was not imported.</translation>
    </message>
    <message>
        <source>正在转写</source>
        <translation>Transcribing</translation>
    </message>
</context>
<context>
    <name>JobTexts</name>
    <message>
        <source>录音较长，分段整理中（%1/%2）…</source>
        <translation>Long recording: summarizing in parts (%1/%2)…</translation>
    </message>
    <message>
        <source>模型正在思考…</source>
        <translation>The model is thinking…</translation>
    </message>
    <message>
        <source>模型正在思考…已想了 %1 字</source>
        <translation>The model is thinking… %1 characters so far</translation>
    </message>
    <message>
        <source>正在写总结…</source>
        <translation>Writing the summary…</translation>
    </message>
    <message>
        <source>录音较长，先分段做笔记（%1/%2）…</source>
        <translation>Long recording: taking notes in parts (%1/%2)…</translation>
    </message>
    <message>
        <source>正在按讲者的结构整理提纲…</source>
        <translation>Outlining the talk as the speaker built it…</translation>
    </message>
    <message>
        <source>正在按讲者的结构整理提纲…已想了 %1 字</source>
        <translation>Outlining the talk as the speaker built it… %1 characters so far</translation>
    </message>
    <message>
        <source>正在撰写各章和问答（%1/%2）…</source>
        <translation>Writing chapters and Q&amp;A (%1/%2)…</translation>
    </message>
    <message>
        <source>正在补漏和通读审稿（%1/%2）…</source>
        <translation>Filling gaps and reviewing (%1/%2)…</translation>
    </message>
</context>
<context>
    <name>KnownVoicesSection</name>
    <message numerus="yes">
        <source>从 %n 条录音里学的</source>
        <translation>
            <numerusform>Learned from %n recording</numerusform>
            <numerusform>Learned from %n recordings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>忘掉全部 %n 个声音？</source>
        <translation>
            <numerusform>Forget the %n voice?</numerusform>
            <numerusform>Forget all %n voices?</numerusform>
        </translation>
    </message>
    <message>
        <source>忘掉「%1」的声音？</source>
        <translation>Forget %1’s voice?</translation>
    </message>
    <message>
        <source>以后的录音不再自动标上这些名字；已经标好的录音不变。</source>
        <translation>Later recordings will no longer be labelled with these names automatically; recordings already labelled stay as they are.</translation>
    </message>
    <message>
        <source>以后不再自动认出 TA；已经标好的录音不变。在录音里再给 TA 改一次名，会重新记住。</source>
        <translation>This person will no longer be recognised automatically; recordings already labelled stay as they are. Rename them in a recording once more and the voice is learned again.</translation>
    </message>
    <message>
        <source>全部忘掉</source>
        <translation>Forget All</translation>
    </message>
    <message>
        <source>忘掉</source>
        <translation>Forget</translation>
    </message>
</context>
<context>
    <name>KnownVoicesSectionView</name>
    <message>
        <source>认识的声音</source>
        <translation>Known Voices</translation>
    </message>
    <message>
        <source>在转写稿里给「说话人 1」改成真名，Orlatch 就记住这个声音；以后的录音里再听到，会自动标上名字（名字旁有个声波小图标，认错了就点名字，选「不是…」）。重新区分说话人时，已经改过的名字也会保留。声音特征只存在这台电脑上，不上传。</source>
        <translation>Rename “Speaker 1” to a real name in a transcript and Orlatch remembers the voice; when it hears it in later recordings, it labels it with the name (a small waveform icon next to the name; if it is wrong, click the name and choose “Not …”). Names you changed are kept when speakers are told apart again. Voice features stay on this computer and are never uploaded.</translation>
    </message>
    <message>
        <source>自动认出说话人</source>
        <translation>Recognise Speakers Automatically</translation>
    </message>
    <message>
        <source>忘掉</source>
        <translation>Forget</translation>
    </message>
    <message>
        <source>删掉这个声音，以后不再自动认出 TA；已经标好的录音不变。在录音里再给 TA 改一次名，会重新记住</source>
        <translation>Delete this voice so this person is no longer recognised automatically; recordings already labelled stay as they are. Rename them in a recording once more and the voice is learned again</translation>
    </message>
    <message>
        <source>全部忘掉…</source>
        <translation>Forget All…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LLMError</name>
    <message>
        <source>本机 AI 没有准备好。</source>
        <translation>Local AI isn’t ready.</translation>
    </message>
    <message>
        <source>请先在设置里填写接口地址。</source>
        <translation>Enter the API address in Settings first.</translation>
    </message>
    <message>
        <source>请先在设置里填写模型名称。</source>
        <translation>Enter the model name in Settings first.</translation>
    </message>
    <message>
        <source>接口地址格式不对。</source>
        <translation>The API address isn’t valid.</translation>
    </message>
    <message>
        <source>接口返回错误 %1：%2</source>
        <translation>The AI service returned error %1: %2</translation>
    </message>
    <message>
        <source>这是接口那边的账户余额不够了，不是 Orlatch 的问题。自建的 new-api 请在后台「用户管理」里给自己的账号加额度。</source>
        <translation>Your account with the AI service is out of credit; this isn’t a problem with Orlatch. If you run your own new-api, add quota to your account under “User Management” in its admin console.</translation>
    </message>
    <message>
        <source>接口没有返回内容。</source>
        <translation>The AI service returned nothing.</translation>
    </message>
    <message>
        <source>AI 接口几分钟没有回应，已经自动重试过一次。可能是接口那边卡住了，稍后再试，或在设置里换一个接口。</source>
        <translation>The AI service hasn’t responded for several minutes, even after one automatic retry. It may be stuck on its end. Try again later, or switch to another provider in Settings.</translation>
    </message>
    <message>
        <source>AI 接口把请求转到了另一个地址（%1）。为了不把 API Key 交给别处，没有跟过去。如果接口真的换了地址，请在设置 › AI 接口里改成新的接口地址。</source>
        <translation>The AI service redirected the request to another address (%1). It was not followed, so that your API key does not go elsewhere. If the service has really moved, change the API address in Settings › AI Providers.</translation>
    </message>
</context>
<context>
    <name>LanguageMenuButton</name>
    <message>
        <source>识别语言</source>
        <translation>Speech language</translation>
    </message>
</context>
<context>
    <name>LanguagePicker</name>
    <message>
        <source>跟随系统</source>
        <translation>Same as System</translation>
    </message>
</context>
<context>
    <name>LinkError</name>
    <message>
        <source>没能下载链接导入要用的工具 yt-dlp（%1）。检查一下网络再试。</source>
        <translation>Couldn&apos;t download yt-dlp, the tool link import needs (%1). Check the network and try again.</translation>
    </message>
    <message>
        <source>下载结束了，但没找到下载好的文件。</source>
        <translation>The download ended, but the downloaded file wasn&apos;t found.</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>LinkImport</name>
    <message>
        <source>下载地址不安全</source>
        <translation>The download address isn&apos;t secure</translation>
    </message>
    <message>
        <source>没找到校验码</source>
        <translation>Checksum not found</translation>
    </message>
    <message>
        <source>校验码不对</source>
        <translation>Checksum doesn&apos;t match</translation>
    </message>
    <message>
        <source>建不了工具文件夹</source>
        <translation>Can&apos;t create the tools folder</translation>
    </message>
    <message>
        <source>这个网址不支持导入。换成视频本身的页面地址试试。</source>
        <translation>This address can&apos;t be imported. Try the address of the video&apos;s own page.</translation>
    </message>
    <message>
        <source>这是私享或会员专属的视频，没法从链接导入。可以先在网站上下载，再把文件拖进来。</source>
        <translation>This is a private or members-only video and can&apos;t be imported from a link. Download it on the site first, then drag the file in.</translation>
    </message>
    <message>
        <source>这个网站要求登录才能下载，没法直接从链接导入。可以先在网站上下载，再把文件拖进来。</source>
        <translation>This site requires signing in to download, so it can&apos;t be imported from a link. Download it on the site first, then drag the file in.</translation>
    </message>
    <message>
        <source>这个视频打不开（可能已删除或不在你的地区）。</source>
        <translation>This video can&apos;t be opened (it may have been removed or isn&apos;t available in your region).</translation>
    </message>
    <message>
        <source>直播还没结束，等它变成回放再导入；正在播的直播可以直接用「线上分享」录。</source>
        <translation>The live stream hasn&apos;t ended; import it once it&apos;s a replay. A stream that&apos;s live now can be recorded with “Online talk”.</translation>
    </message>
    <message>
        <source>下载中断了，检查一下网络再试。</source>
        <translation>The download was interrupted. Check the network and try again.</translation>
    </message>
    <message>
        <source>下载没有成功：</source>
        <translation>The download didn&apos;t succeed: </translation>
    </message>
    <message>
        <source>下载没有成功。</source>
        <translation>The download didn&apos;t succeed.</translation>
    </message>
    <message>
        <source>建不了下载文件夹</source>
        <translation>Can&apos;t create the download folder</translation>
    </message>
</context>
<context>
    <name>LinkSheet</name>
    <message numerus="yes">
        <source>%n 个链接</source>
        <translation>
            <numerusform>%n link</numerusform>
            <numerusform>%n links</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LinkSheetView</name>
    <message>
        <source>从链接导入</source>
        <translation>Import from links</translation>
    </message>
    <message>
        <source>贴上 YouTube 等视频网站的地址，一行一个也可以。Orlatch 只下载声音，然后在这台电脑上转写，用录制页选的识别语言。</source>
        <translation>Paste addresses of YouTube or other video sites, one per line if you like. Orlatch downloads only the sound and transcribes it on this computer in the language chosen on the record page.</translation>
    </message>
    <message>
        <source>只导入你有权使用的内容：自己的、公开允许下载的，或已经获得许可的。要登录才能看的视频没法从链接导入。</source>
        <translation>Only import what you may use: your own, openly downloadable, or licensed content. Videos that need a login cannot be imported from a link.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
</context>
<context>
    <name>LiveAsk</name>
    <message>
        <source>问一句</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>比如：刚才说的那个网站叫什么？</source>
        <translation>e.g. What was that website just now?</translation>
    </message>
    <message>
        <source>提问</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>只根据已经录下的内容回答（最后几秒可能还没转出字），答案也存在这条录音的「问答」页。</source>
        <translation>Answers come only from what has been recorded (the last few seconds may not be transcribed yet) and are also saved on this recording’s “Q&amp;A” tab.</translation>
    </message>
</context>
<context>
    <name>LiveAskModel</name>
    <message>
        <source>刚才 5 分钟</source>
        <translation>Last 5 minutes</translation>
    </message>
    <message>
        <source>现在录到 %1。只看 [%2] 之后的内容：刚才这几分钟讲了什么？分几点说，带时间。</source>
        <translation>It is now %1 into the recording. Looking only at what came after [%2]: what was said in these minutes? Answer in points, with times.</translation>
    </message>
    <message>
        <source>到现在的要点</source>
        <translation>Key points so far</translation>
    </message>
    <message>
        <source>现在录到 %1。到目前为止讲了哪些要点？按时间顺序，每条带时间。</source>
        <translation>It is now %1 into the recording. What are the key points so far? In time order, each with its time.</translation>
    </message>
    <message>
        <source>提到的工具和网站</source>
        <translation>Tools and sites mentioned</translation>
    </message>
    <message>
        <source>到目前为止提到了哪些工具、网站、产品、书或人名？每个说一句是在讲什么，带时间。</source>
        <translation>Which tools, websites, products, books or people have been mentioned so far? One line on each, with its time.</translation>
    </message>
    <message>
        <source>问：</source>
        <translation>Q: </translation>
    </message>
</context>
<context>
    <name>LiveRecording</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不录了。选择窗口找不到或关不掉时也可以点这里</source>
        <translation>Don’t record. Also click here if the picker window can’t be found or closed</translation>
    </message>
    <message>
        <source>同时在录屏</source>
        <translation>Also recording the screen</translation>
    </message>
    <message>
        <source>声音和文字边录边写进硬盘；程序崩溃或强退，下次打开会自动恢复</source>
        <translation>Sound and text are written to disk as they come; after a crash or force quit, they are recovered the next time you open Orlatch</translation>
    </message>
    <message>
        <source>等待画面…</source>
        <translation>Waiting for the picture…</translation>
    </message>
    <message>
        <source>录屏已停</source>
        <translation>Screen recording stopped</translation>
    </message>
    <message>
        <source>标记重点</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>问一句</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>走神了？问问刚才讲了什么。只根据已经录下的内容回答，答案也存进这条录音的「问答」页</source>
        <translation>Missed something? Ask what was just said. Answers come only from what has been recorded and are also saved on this recording’s “Q&amp;A” tab</translation>
    </message>
    <message>
        <source>停止录制</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>继续录</source>
        <translation>Keep recording</translation>
    </message>
    <message>
        <source>这条标记的类型：重点、金句、待查、疑问</source>
        <translation>Kind of this mark: key point, quote, to look up, question</translation>
    </message>
</context>
<context>
    <name>LiveRecordingModel</name>
    <message>
        <source>已暂停：这段时间不录，点「继续」接着录</source>
        <translation>Paused: nothing is recorded now. Click “Resume” to go on</translation>
    </message>
    <message>
        <source>%1录制中</source>
        <translation>Recording: %1</translation>
    </message>
    <message>
        <source>录制中</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>正在保存录音、转写稿和视频…</source>
        <translation>Saving the recording, transcript and video…</translation>
    </message>
    <message>
        <source>正在保存录音和转写稿…</source>
        <translation>Saving the recording and transcript…</translation>
    </message>
    <message>
        <source>边录边保存</source>
        <translation>Saved as it records</translation>
    </message>
    <message>
        <source> · 磁盘剩余 %1</source>
        <translation> · %1 free on disk</translation>
    </message>
    <message>
        <source> · 没声音 %1 分钟自动停止</source>
        <translation> · stops after %1 min of silence</translation>
    </message>
    <message>
        <source>在任何地方按 %1 也能标记；总结里会单独写一节「我标记的重点」</source>
        <translation>Press %1 anywhere to mark, too; the summary gets its own section “What I marked”</translation>
    </message>
    <message>
        <source>关字幕窗</source>
        <translation>Close captions</translation>
    </message>
    <message>
        <source>字幕窗</source>
        <translation>Captions</translation>
    </message>
    <message>
        <source>这次只录声音，没有实时文字，所以没有字幕</source>
        <translation>This recording has sound only, no live text, so no captions</translation>
    </message>
    <message>
        <source>在屏幕上浮一个字幕窗，盖在视频或会议上面，可以显示原文、译文或双语；拖动换位置，拖边改大小，鼠标移上去调字号和背景</source>
        <translation>Float a caption window over a video or meeting, showing the original, the translation or both; drag to move, drag the edges to resize, hover to change text size and background</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>接着录，录进同一条录音。在任何地方按 %1 也行</source>
        <translation>Go on recording into the same recording. Or press %1 anywhere</translation>
    </message>
    <message>
        <source>中场休息时用：声音、文字和画面都先不录，计时停住；继续后接着录进同一条录音。在任何地方按 %1 也行</source>
        <translation>For a break: sound, text and picture stop and the clock stops; resuming goes on in the same recording. Or press %1 anywhere</translation>
    </message>
    <message>
        <source>已经一分钟没有录到声音了。这次只录「%1」的声音：请确认会议是在「%1」里开的、正在播放；如果确实在播放，可能是还没允许 Orlatch 录制电脑声音。</source>
        <translation>No sound for a minute. Only “%1” is recorded: check that the meeting is in “%1” and playing; if it is, Orlatch may not be allowed to record the computer’s sound yet.</translation>
    </message>
    <message>
        <source>已经一分钟没有录到声音了。请确认会议或视频正在播放；如果确实在播放，可能是还没允许 Orlatch 录制电脑声音。</source>
        <translation>No sound for a minute. Check that the meeting or video is playing; if it is, Orlatch may not be allowed to record the computer’s sound yet.</translation>
    </message>
    <message>
        <source>已经一分钟没有录到声音了。请确认麦克风没有被静音。</source>
        <translation>No sound for a minute. Check that the microphone isn’t muted.</translation>
    </message>
    <message>
        <source>录音还在暂停，但听起来又开始讲了。要接着录就点「继续」。</source>
        <translation>The recording is paused, but it sounds like speaking has started again. Click “Resume” to go on.</translation>
    </message>
    <message>
        <source>会议好像结束了，%1 秒后停止录制。</source>
        <translation>The meeting seems to be over; stopping in %1 s.</translation>
    </message>
    <message>
        <source>录的窗口现在看不见了：被别的窗口完全盖住，或被最小化、切到了别的桌面。浏览器这时可能不再画视频，录下来会是白屏。把它露出一角就好，声音和文字不受影响。</source>
        <translation>The recorded window can’t be seen: it is covered, minimised or on another desktop. A browser may stop drawing the video, so the recording turns white. Show a corner of it; sound and text are not affected.</translation>
    </message>
    <message>
        <source>记一句笔记，回车就在这个时间点做个标记（%1 也行）</source>
        <translation>Write a note; Return marks this moment (or %1)</translation>
    </message>
    <message numerus="yes">
        <source> · 已截取 %n 张幻灯片</source>
        <translation>
            <numerusform> · %n slide captured</numerusform>
            <numerusform> · %n slides captured</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已标记 %n 处 · 再记一句，回车保存</source>
        <translation>
            <numerusform>%n mark · add a note, Return saves it</numerusform>
            <numerusform>%n marks · add a note, Return saves it</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LiveTranscriptModel</name>
    <message>
        <source>开始说话或播放声音后，文字会出现在这里。</source>
        <translation>Text appears here once someone speaks or sound plays.</translation>
    </message>
    <message>
        <source>这次只录声音，没有实时文字。</source>
        <translation>Sound only this time, no live text.</translation>
    </message>
</context>
<context>
    <name>LocalAIError</name>
    <message>
        <source>下载服务器返回错误 %1，稍后再试。</source>
        <translation>The download server returned error %1. Try again later.</translation>
    </message>
    <message>
        <source>本机 AI 没能启动：</source>
        <translation>Local AI couldn’t start: </translation>
    </message>
    <message>
        <source>本机 AI 组件 llama-server 没有安装。请安装 llama.cpp 的 llama-server（放进 PATH，或放在 Orlatch 的 libexec/orlatch 文件夹里），然后再试。</source>
        <translation>The local AI component llama-server isn’t installed. Install llama-server from llama.cpp (on your PATH, or in Orlatch’s libexec/orlatch folder), then try again.</translation>
    </message>
    <message>
        <source>下载的模型文件不完整或被改动过，已删掉。请重新下载。</source>
        <translation>The downloaded model file was incomplete or altered, so it was deleted. Please download it again.</translation>
    </message>
    <message>
        <source>没有可用的下载地址。</source>
        <translation>No download address is available.</translation>
    </message>
    <message>
        <source>本机 AI 的模型还没下载。打开设置 › AI 接口下载。</source>
        <translation>The local AI model hasn’t been downloaded yet. Download it in Settings › AI Providers.</translation>
    </message>
    <message>
        <source>查找模型还没下载。</source>
        <translation>The search model hasn’t been downloaded yet.</translation>
    </message>
    <message>
        <source>拿不到模型发布方公布的校验值（SHA-256），没法确认下载的文件完好，所以没有下载。稍后再试。</source>
        <translation>Couldn’t get the checksum (SHA-256) the model’s publisher gives for this file, so the download couldn’t be checked and wasn’t started. Try again later.</translation>
    </message>
</context>
<context>
    <name>LocalAIModel</name>
    <message>
        <source>下载断了，连不上模型的下载服务器：检查网络后再下载，已经下载的部分不会丢。</source>
        <translation>The download stopped: the model’s download server can’t be reached. Check the network and download again; what was downloaded is kept.</translation>
    </message>
    <message>
        <source>磁盘空间不够：需要约 %1，现在只剩 %2。</source>
        <translation>Not enough disk space: about %1 is needed, but only %2 is left.</translation>
    </message>
</context>
<context>
    <name>LocalAISection</name>
    <message>
        <source>本机 AI</source>
        <translation>Local AI</translation>
    </message>
    <message>
        <source>在这台电脑上运行的小模型（%1），不用 API Key、不花钱、断网也能用，录音内容不会离开这台电脑。写总结、网页报告和问答都行；比大模型慢一些，细节和数字也不如大模型准，不做转写校对。下载约 2.7 GB，用的时候占用约 3 GB 内存，空闲 5 分钟自动释放；录音时会先暂停，录完再继续。</source>
        <translation>A small model (%1) that runs on this computer: no API key, no cost, works offline, and your recordings never leave this computer. It writes summaries, web reports and answers; it is slower than large models and less exact with details and numbers, and it doesn’t clean up transcripts. About 2.7 GB to download; it uses about 3 GB of memory while working and frees it after 5 idle minutes; during a recording it waits and continues afterwards.</translation>
    </message>
    <message>
        <source>删除本机 AI 的模型？</source>
        <translation>Delete the Local AI model?</translation>
    </message>
    <message>
        <source>会腾出约 2.7 GB 空间。以后想用再下载。</source>
        <translation>This frees about 2.7 GB. You can download it again whenever you want.</translation>
    </message>
    <message>
        <source>下载（约 2.7 GB）</source>
        <translation>Download (about 2.7 GB)</translation>
    </message>
    <message>
        <source>这台电脑的内存是 8 GB 或更少：本机 AI 可以用，但会比较慢，写总结时其他程序也可能变卡。</source>
        <translation>This computer has 8 GB of memory or less: Local AI works, but slowly, and other programs may lag while it writes a summary.</translation>
    </message>
</context>
<context>
    <name>LocalAIServer</name>
    <message>
        <source>两分钟内没有准备好。</source>
        <translation>It wasn’t ready within two minutes.</translation>
    </message>
    <message>
        <source>组件意外退出（详见日志 local-ai-server.log）。</source>
        <translation>The component quit unexpectedly (see local-ai-server.log for details).</translation>
    </message>
</context>
<context>
    <name>LocalModelTranslator</name>
    <message>
        <source>这两种语言要用本机模型来翻：先在设置里下载本机模型</source>
        <translation>These languages are translated by the local model: download it in Settings first</translation>
    </message>
    <message>
        <source>这台电脑上的翻译不支持这两种语言</source>
        <translation>Translation on this computer does not support these two languages</translation>
    </message>
</context>
<context>
    <name>MainViewModel</name>
    <message>
        <source>把这条记录移到回收站？</source>
        <translation>Move this recording to the Trash?</translation>
    </message>
    <message>
        <source>「%1」的录音、视频、转写稿和总结会一起移到回收站，需要时还能从回收站找回。</source>
        <translation>The audio, video, transcript and summary of “%1” go to the Trash together; you can restore them from there.</translation>
    </message>
    <message>
        <source>移到回收站</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>这条录音的网页报告还在线上分享，要一起删掉吗？</source>
        <translation>This recording&apos;s web report is still shared online. Delete it too?</translation>
    </message>
    <message>
        <source>移到回收站，并删除在线报告</source>
        <translation>Move to Trash and delete the online report</translation>
    </message>
    <message>
        <source>只移到回收站，链接保留</source>
        <translation>Only move to Trash, keep the link</translation>
    </message>
    <message>
        <source>没能打开文件管理器</source>
        <translation>Couldn’t Open the File Manager</translation>
    </message>
    <message>
        <source>没能打开「%1」</source>
        <translation>Couldn’t Open “%1”</translation>
    </message>
    <message>
        <source>这台电脑上没有能打开文件夹的程序。它在：
%1</source>
        <translation>No application on this computer opens folders. It’s here:
%1</translation>
    </message>
    <message>
        <source>这台电脑上没有能打开这种文件的程序。它在：
%1</source>
        <translation>No application on this computer opens this kind of file. It’s here:
%1</translation>
    </message>
    <message>
        <source>复制路径</source>
        <translation>Copy Path</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>新录制</source>
        <translation>New Recording</translation>
    </message>
    <message>
        <source>导入文件…</source>
        <translation>Import Files…</translation>
    </message>
    <message>
        <source>检查更新…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>退出 Orlatch</source>
        <translation>Quit Orlatch</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Orlatch 使用说明</source>
        <translation>Orlatch Help</translation>
    </message>
    <message>
        <source>联系我们 / 报告问题…</source>
        <translation>Contact Us / Report a Problem…</translation>
    </message>
    <message>
        <source>更新说明</source>
        <translation>Release Notes</translation>
    </message>
    <message>
        <source>选音频或视频文件，可以一次选几个</source>
        <translation>Choose audio or video files (you can pick several at once)</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>音频或视频</source>
        <translation>Audio or video files</translation>
    </message>
    <message>
        <source>词库</source>
        <translation>Vocabulary</translation>
    </message>
</context>
<context>
    <name>MarkDelegate</name>
    <message>
        <source>从标记前 15 秒开始播放</source>
        <translation>Play from 15 seconds before the mark</translation>
    </message>
    <message>
        <source>修改笔记…</source>
        <translation>Edit note…</translation>
    </message>
    <message>
        <source>改成</source>
        <translation>Change to</translation>
    </message>
    <message>
        <source>删除标记</source>
        <translation>Delete mark</translation>
    </message>
</context>
<context>
    <name>MarkKind</name>
    <message>
        <source>重点</source>
        <translation>Key point</translation>
    </message>
    <message>
        <source>金句</source>
        <translation>Quote</translation>
    </message>
    <message>
        <source>待查</source>
        <translation>Look up</translation>
    </message>
    <message>
        <source>疑问</source>
        <translation>Question</translation>
    </message>
</context>
<context>
    <name>MarkNoteDialog</name>
    <message>
        <source>修改标记的笔记</source>
        <translation>Edit the mark’s note</translation>
    </message>
    <message>
        <source>这里为什么重要</source>
        <translation>Why this matters</translation>
    </message>
    <message>
        <source>笔记</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>MarkNoteView</name>
    <message>
        <source>标记</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>已标记</source>
        <translation>Marked</translation>
    </message>
    <message>
        <source>写一句备注，或者不管它</source>
        <translation>Write a note, or leave it</translation>
    </message>
</context>
<context>
    <name>MarkPanel</name>
    <message>
        <source>换成「%1」（%2）</source>
        <translation>Change to “%1” (%2)</translation>
    </message>
</context>
<context>
    <name>Marks</name>
    <message>
        <source>我的标记</source>
        <translation>My marks</translation>
    </message>
</context>
<context>
    <name>MediaImport</name>
    <message>
        <source>写不进录音文件夹</source>
        <translation>Can&apos;t write into the recording folder</translation>
    </message>
    <message>
        <source>导入的录音</source>
        <translation>Imported recording</translation>
    </message>
</context>
<context>
    <name>MediaPlayer</name>
    <message>
        <source>声音文件里没有声音。</source>
        <translation>The audio file holds no sound.</translation>
    </message>
    <message>
        <source>声音文件打不开：%1</source>
        <translation>The audio file cannot be opened: %1</translation>
    </message>
    <message>
        <source>视频文件打不开：%1</source>
        <translation>The video file cannot be opened: %1</translation>
    </message>
    <message>
        <source>找不到这场录音的声音文件。</source>
        <translation>This recording&apos;s audio file cannot be found.</translation>
    </message>
    <message>
        <source>这场录音里没有能播放的声音或画面。</source>
        <translation>This recording has no sound or picture that can be played.</translation>
    </message>
</context>
<context>
    <name>MeetingCardModel</name>
    <message>
        <source>%1 会议开始了</source>
        <translation>%1 meeting started</translation>
    </message>
    <message>
        <source>正在录 %1 会议</source>
        <translation>Recording the %1 meeting</translation>
    </message>
    <message>
        <source>会议好像结束了</source>
        <translation>The meeting seems to be over</translation>
    </message>
    <message>
        <source>录下这个会议的声音和你的麦克风。</source>
        <translation>Records this meeting’s sound and your microphone.</translation>
    </message>
    <message>
        <source>自动开始的录制只录声音，不录屏幕。</source>
        <translation>A recording started automatically records sound only, not the screen.</translation>
    </message>
    <message>
        <source>录下会议的声音和你的麦克风。</source>
        <translation>Records the meeting’s sound and your microphone.</translation>
    </message>
    <message>
        <source>%1 秒后停止录制。</source>
        <translation>Recording stops in %1 s.</translation>
    </message>
</context>
<context>
    <name>MeetingCardView</name>
    <message>
        <source>不用</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>录这个会议</source>
        <translation>Record This Meeting</translation>
    </message>
    <message>
        <source>不要这段</source>
        <translation>Discard This</translation>
    </message>
    <message>
        <source>停止录制，这段录音移到回收站</source>
        <translation>Stops recording and moves this recording to the Trash</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>继续录</source>
        <translation>Keep Recording</translation>
    </message>
</context>
<context>
    <name>MeetingSection</name>
    <message>
        <source>问我要不要录</source>
        <translation>Ask Me</translation>
    </message>
    <message>
        <source>直接开始录</source>
        <translation>Start Recording</translation>
    </message>
    <message>
        <source>不管</source>
        <translation>Do Nothing</translation>
    </message>
    <message>
        <source>Zoom、Teams、Webex、Slack、Discord 等开始用麦克风时，Orlatch 会发现会议开始了；浏览器里的 Google Meet、网页版 Teams 也行。录下的是那个 App 的声音加你的麦克风。直接开始录时只录声音，要录屏请在提示里点「录这个会议」。会议结束（那个 App 不再用麦克风、也没有声音）后倒数 15 秒停止，可以点「继续录」。</source>
        <translation>When Zoom, Teams, Webex, Slack, Discord and the like start using the microphone, Orlatch notices that a meeting has started; Google Meet and Teams in a browser work too. It records that app’s sound plus your microphone. Starting right away records sound only; to record the screen, click “Record This Meeting” in the prompt. When the meeting ends (the app no longer uses the microphone and makes no sound), recording stops after a 15-second countdown; you can click “Keep recording”.</translation>
    </message>
    <message>
        <source>要发现浏览器里的会议，需要能读到别的窗口的标题：在 X11 桌面会话里才行。</source>
        <translation>Finding meetings in a browser needs the titles of other windows, which only an X11 desktop session allows.</translation>
    </message>
    <message>
        <source>Wayland 桌面不让别的程序读窗口标题，所以浏览器里的会议只在 X11（Xorg）会话里能发现；Zoom、Teams 这些 App 照样能发现。</source>
        <translation>A Wayland desktop does not let other programs read window titles, so meetings in a browser are found only in an X11 (Xorg) session; apps such as Zoom and Teams are still found.</translation>
    </message>
</context>
<context>
    <name>MeetingSectionView</name>
    <message>
        <source>会议</source>
        <translation>Meetings</translation>
    </message>
    <message>
        <source>发现会议时</source>
        <translation>When a Meeting Starts</translation>
    </message>
    <message>
        <source>会议结束后自动停止</source>
        <translation>Stop When the Meeting Ends</translation>
    </message>
</context>
<context>
    <name>MenuBarPanel</name>
    <message>
        <source>开始录制</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>在屏幕上浮一个实时字幕窗，可以显示原文、译文或双语</source>
        <translation>Float a live caption window showing the original, the translation or both</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>最近</source>
        <translation>Recent</translation>
    </message>
    <message>
        <source>打开 Orlatch</source>
        <translation>Open Orlatch</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>MenuBarPanelModel</name>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>录制中</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>正在保存…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>等待声音…</source>
        <translation>Waiting for sound…</translation>
    </message>
    <message>
        <source>剩 %1</source>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>关字幕窗</source>
        <translation>Close captions</translation>
    </message>
    <message>
        <source>字幕窗</source>
        <translation>Captions</translation>
    </message>
    <message>
        <source>会议好像结束了，%1 秒后停止</source>
        <translation>The meeting seems over; stopping in %1 s</translation>
    </message>
    <message>
        <source>已经一分钟没录到声音了</source>
        <translation>No sound for a minute</translation>
    </message>
    <message>
        <source>录的窗口被挡住了，画面可能是白的：露出一角就好</source>
        <translation>The recorded window is covered; the picture may be white. Show a corner of it</translation>
    </message>
    <message>
        <source>听起来又开始讲了，要接着录就点「继续」</source>
        <translation>Sounds like speaking again; click “Resume” to go on</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>标记这里是重点（%1），报告里会单独写出来</source>
        <translation>Mark this as a key point (%1); the report lists it separately</translation>
    </message>
    <message>
        <source>接着录，录进同一条录音（%1）</source>
        <translation>Go on recording into the same recording (%1)</translation>
    </message>
    <message>
        <source>暂停录制，声音、文字和画面都先不录；计时也停住（%1）</source>
        <translation>Pause: sound, text and picture stop, and so does the clock (%1)</translation>
    </message>
    <message>
        <source>用「%1」开始录制</source>
        <translation>Start recording “%1”</translation>
    </message>
    <message>
        <source>按 %1 用「%2」开始</source>
        <translation>Press %1 to start “%2”</translation>
    </message>
    <message>
        <source>只录声音，没有实时文字</source>
        <translation>Sound only, no live text</translation>
    </message>
    <message numerus="yes">
        <source>%n 张</source>
        <translation>
            <numerusform>%n slide</numerusform>
            <numerusform>%n slides</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个</source>
        <translation>
            <numerusform>%n mark</numerusform>
            <numerusform>%n marks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ModelSection</name>
    <message>
        <source>已下载 %1，可以继续</source>
        <translation>%1 downloaded, can resume</translation>
    </message>
    <message>
        <source>未下载</source>
        <translation>Not downloaded</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>正在检查文件…</source>
        <translation>Checking the file…</translation>
    </message>
    <message>
        <source>已下载 · 使用中</source>
        <translation>Downloaded · Active</translation>
    </message>
    <message>
        <source>已下载</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>继续下载</source>
        <translation>Resume Download</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Download Again</translation>
    </message>
    <message>
        <source>设为使用中</source>
        <translation>Make Active</translation>
    </message>
</context>
<context>
    <name>ModelSectionView</name>
    <message>
        <source>删除%1的模型</source>
        <translation>Delete the %1 Model</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MoreMenu</name>
    <message>
        <source>显示报告</source>
        <translation>Show report</translation>
    </message>
    <message>
        <source>显示文字总结</source>
        <translation>Show text summary</translation>
    </message>
    <message>
        <source>重新整理报告</source>
        <translation>Rebuild report</translation>
    </message>
    <message>
        <source>重新区分说话人</source>
        <translation>Separate speakers again</translation>
    </message>
    <message>
        <source>区分说话人</source>
        <translation>Tell Speakers Apart</translation>
    </message>
    <message>
        <source>在本机听出这条录音里有几个人在说话，文字稿里标上名字；重新区分会清掉之前改的名字</source>
        <translation>Finds on this computer how many people speak in this recording and names them in the transcript; separating again clears names you changed</translation>
    </message>
    <message>
        <source>换识别语言重新转写</source>
        <translation>Transcribe again in another language</translation>
    </message>
    <message>
        <source>录的时候选错了语言，或想要繁体而不是简体：按选的语言把整段录音重新转写；原来的转写稿另存一份</source>
        <translation>Chose the wrong language when recording, or want Traditional instead of Simplified Chinese: transcribes the whole recording again in the chosen language; the earlier transcript is kept aside</translation>
    </message>
    <message>
        <source>恢复原来的转写稿（%1）</source>
        <translation>Restore the earlier transcript (%1)</translation>
    </message>
    <message>
        <source>恢复原来的转写稿</source>
        <translation>Restore the earlier transcript</translation>
    </message>
    <message>
        <source>换回上一次重新转写之前的转写稿和校对稿；再点一次又换回来</source>
        <translation>Swaps back the transcript and proofread text from before the last new transcription; click again to swap back</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>用其他播放器打开视频</source>
        <translation>Open video in another player</translation>
    </message>
    <message>
        <source>字幕文件和视频同名、放在一起：VLC、mpv 这些播放器会自动加载</source>
        <translation>The subtitle file has the video&apos;s name and sits beside it: players such as VLC and mpv load it by themselves</translation>
    </message>
    <message>
        <source>去掉视频上的黑边</source>
        <translation>Remove black bars from video</translation>
    </message>
    <message>
        <source>删除视频（%1）…</source>
        <translation>Delete video (%1)…</translation>
    </message>
    <message>
        <source>移到回收站…</source>
        <translation>Move to Trash…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>改过的字、合并和删除的段落都会回到转写稿原来的样子。</source>
        <translation>Changed words, merged and deleted paragraphs all go back to the transcript as it was.</translation>
    </message>
    <message>
        <source>去掉修改</source>
        <translation>Remove edits</translation>
    </message>
    <message>
        <source>已去掉所有手动修改</source>
        <translation>All hand edits removed</translation>
    </message>
    <message>
        <source>删除这条录音的视频（%1）？</source>
        <translation>Delete this recording&apos;s video (%1)?</translation>
    </message>
    <message>
        <source>视频和它旁边的字幕文件会移到回收站，需要时还能找回；幻灯片和转写稿都留着。</source>
        <translation>The video and the subtitle file beside it go to the Trash, where you can still find them; slides and transcript stay.</translation>
    </message>
    <message>
        <source>删除视频</source>
        <translation>Delete video</translation>
    </message>
    <message numerus="yes">
        <source>去掉所有手动修改（%n 段）…</source>
        <translation>
            <numerusform>Remove all hand edits (%n paragraph)…</numerusform>
            <numerusform>Remove all hand edits (%n paragraphs)…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>去掉 %n 段的手动修改？</source>
        <translation>
            <numerusform>Remove the hand edits of %n paragraph?</numerusform>
            <numerusform>Remove the hand edits of %n paragraphs?</numerusform>
        </translation>
    </message>
    <message>
        <source>没能去掉手动修改</source>
        <translation>Couldn’t Remove the Hand Edits</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>NetworkError</name>
    <message>
        <source>连不上 AI 接口。检查网络，以及设置 › AI 接口里的接口地址对不对，然后点「重试」。</source>
        <translation>Can’t reach the AI service. Check your network and the API address in Settings › AI Providers, then click “Retry”.</translation>
    </message>
    <message>
        <source>网络出错：</source>
        <translation>Network error: </translation>
    </message>
    <message>
        <source>回复还没传完，连接就断了</source>
        <translation>the reply broke off before it was complete</translation>
    </message>
</context>
<context>
    <name>NewRecordingButton</name>
    <message>
        <source>新录制</source>
        <translation>New Recording</translation>
    </message>
</context>
<context>
    <name>NotesFolder</name>
    <message>
        <source>找不到笔记文件夹「</source>
        <translation>Can&apos;t find the notes folder “</translation>
    </message>
    <message>
        <source>」：可能被移走了，或者所在的硬盘没接上。</source>
        <translation>”: it may have been moved, or its disk isn&apos;t connected.</translation>
    </message>
    <message>
        <source>没能写进笔记文件夹：</source>
        <translation>Couldn&apos;t write into the notes folder: </translation>
    </message>
</context>
<context>
    <name>NotesFolderSection</name>
    <message numerus="yes">
        <source>以前的 %n 条录音</source>
        <translation>
            <numerusform>%n earlier recording</numerusform>
            <numerusform>%n earlier recordings</numerusform>
        </translation>
    </message>
    <message>
        <source>「%1」不是一个文件夹，笔记文件夹没有改。</source>
        <translation>“%1” is not a folder; the notes folder was not changed.</translation>
    </message>
    <message>
        <source>「%1」写不进去，笔记文件夹没有改：换一个能存文件的文件夹。</source>
        <translation>“%1” can’t be written to, so the notes folder was not changed: choose a folder that can hold files.</translation>
    </message>
    <message>
        <source>没能记住「%1」：设置文件写不进去，笔记文件夹没有改。</source>
        <translation>Couldn’t remember “%1”: the settings file can’t be written, so the notes folder was not changed.</translation>
    </message>
    <message>
        <source>没能停用：设置文件写不进去。</source>
        <translation>Couldn’t turn it off: the settings file can’t be written.</translation>
    </message>
</context>
<context>
    <name>NotesFolderSectionView</name>
    <message>
        <source>存到笔记文件夹</source>
        <translation>Save to a Notes Folder</translation>
    </message>
    <message>
        <source>录完自动在这个文件夹里存一份 Markdown（总结、标记和转写稿），之后改标题、改转写稿、重新总结，它也跟着更新。适合 Obsidian、Logseq，或 Nextcloud、Syncthing 同步的文件夹。你在笔记软件里改过或删掉的文件，Orlatch 不会再动它。</source>
        <translation>After each recording, a Markdown copy (summary, marks and transcript) is saved in this folder and kept up to date when you rename, edit the transcript or summarise again. Good for Obsidian, Logseq, or a folder synced with Nextcloud or Syncthing. Files you edit or delete in your notes app are never touched again.</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>选择文件夹…</source>
        <translation>Choose Folder…</translation>
    </message>
    <message>
        <source>在文件管理器中打开</source>
        <translation>Open in File Manager</translation>
    </message>
    <message>
        <source>更换…</source>
        <translation>Change…</translation>
    </message>
    <message>
        <source>停用</source>
        <comment>notes.stop</comment>
        <translation>Turn Off</translation>
    </message>
    <message>
        <source>也存进去</source>
        <translation>Save Them Too</translation>
    </message>
    <message>
        <source>默认只存选好文件夹以后录的；点这里把以前的也各存一份</source>
        <translation>Only recordings made after the folder was chosen are saved; click here to save a copy of each earlier one too</translation>
    </message>
    <message>
        <source>选一个笔记文件夹，比如 Obsidian 的库，或同步盘里的某个文件夹</source>
        <translation>Choose a notes folder, such as an Obsidian vault or a folder on a synced drive</translation>
    </message>
    <message>
        <source>存到这里</source>
        <translation>Save Here</translation>
    </message>
</context>
<context>
    <name>NoticesSheetView</name>
    <message>
        <source>开源许可</source>
        <translation>Open-Source Licences</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>Onboarding</name>
    <message>
        <source>第 %1 步，共 3 步</source>
        <translation>Step %1 of 3</translation>
    </message>
    <message>
        <source>听到重点按 %1</source>
        <translation>Press %1 at the key moments</translation>
    </message>
    <message>
        <source>已接好：%1 · %2</source>
        <translation>Connected: %1 · %2</translation>
    </message>
    <message>
        <source>自定义…</source>
        <translation>Custom…</translation>
    </message>
</context>
<context>
    <name>OnboardingView</name>
    <message>
        <source>跳过引导</source>
        <translation>Skip Guide</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Get Started</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>OptionToggle</name>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>OutlineSheet</name>
    <message>
        <source>，只用前 %1 字</source>
        <translation>, only the first %1 are used</translation>
    </message>
    <message numerus="yes">
        <source>%n 字</source>
        <translation>
            <numerusform>%n character</numerusform>
            <numerusform>%n characters</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OutlineSheetView</name>
    <message>
        <source>大纲</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>贴上课程大纲、议程或讲者给的提纲（可以直接从网页复制）。总结会按它分章节，章节名用大纲里的说法；大纲里有但没讲到的会标出来。</source>
        <translation>Paste a course outline, agenda or the speaker’s notes (copying from a web page works). Summaries follow it for chapters and their names, and mark outline items that were not covered.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>OutputLanguage</name>
    <message>
        <source>跟随录音语言</source>
        <translation>Same as the recording</translation>
    </message>
</context>
<context>
    <name>PageExports</name>
    <message>
        <source>问：</source>
        <translation>Q: </translation>
    </message>
    <message>
        <source>幻灯片上的文字</source>
        <translation>Text on the slides</translation>
    </message>
    <message>
        <source>在线报告：</source>
        <translation>Online report: </translation>
    </message>
    <message>
        <source>没能保存文件</source>
        <translation>Couldn’t Save the File</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source> 图片</source>
        <translation> images</translation>
    </message>
    <message>
        <source>没能建文件夹「%1」</source>
        <translation>Could not create the folder “%1”</translation>
    </message>
    <message>
        <source>没能替换「%1」</source>
        <translation>Could not replace “%1”</translation>
    </message>
    <message>
        <source>没能复制幻灯片「%1」</source>
        <translation>Could not copy the slide “%1”</translation>
    </message>
</context>
<context>
    <name>PageMenus</name>
    <message>
        <source>复制、导出和分享</source>
        <translation>Copy, export and share</translation>
    </message>
    <message>
        <source>更多操作</source>
        <translation>More actions</translation>
    </message>
</context>
<context>
    <name>PageNotices</name>
    <message>
        <source>这台电脑上没有「%1」的语音模型，所以这条录音还没转成文字。声音已经保存好了：用有模型的语言重新转写，或者在设置 › 录制里装上模型后再点「转成文字」。</source>
        <translation>This computer has no speech model for “%1”, so this recording has no text yet. Its sound is saved: transcribe it in a language that has a model, or install the model in Settings › Recording and then click “Transcribe”.</translation>
    </message>
    <message>
        <source>这条录音看起来是「%1」，但转写时用的识别语言是「%2」，可能选错了。</source>
        <translation>This recording sounds like “%1”, but it was transcribed as “%2”. The wrong language may have been chosen.</translation>
    </message>
    <message>
        <source>用「%1」重新转写</source>
        <translation>Transcribe Again in %1</translation>
    </message>
    <message>
        <source>这条录音还没转成文字（录的时候语音识别模型没准备好）。声音已经保存好了。</source>
        <translation>This recording has not been transcribed yet (the speech recognition model was not ready while recording). The sound is saved.</translation>
    </message>
    <message>
        <source>%1 这段时间（共 %2）没有转写出文字：可能本来没人说话，也可能是识别中途停了。</source>
        <translation>No text was transcribed for %1 (%2 in all): maybe nobody spoke, or recognition stopped partway.</translation>
    </message>
    <message>
        <source>%1 这段还没校对（当时 AI 没有回好），显示的是原始识别结果。</source>
        <translation>%1 has not been proofread (the AI did not answer properly at the time); the raw recognition is shown.</translation>
    </message>
    <message numerus="yes">
        <source>这段只录了 %n 秒，像是试录或录错了。</source>
        <translation>
            <numerusform>Only %n second was recorded: this looks like a test or a mistake.</numerusform>
            <numerusform>Only %n seconds were recorded: this looks like a test or a mistake.</numerusform>
        </translation>
    </message>
    <message>
        <source>这场录音的声音读不出来（%1），现在只放画面，没有声音。</source>
        <translation>This recording’s sound can’t be read (%1): only the picture plays, without sound.</translation>
    </message>
</context>
<context>
    <name>ParagraphActions</name>
    <message>
        <source>这段的操作</source>
        <translation>Paragraph actions</translation>
    </message>
    <message>
        <source>复制这段（带时间）</source>
        <translation>Copy this paragraph (with its time)</translation>
    </message>
    <message>
        <source>编辑这段：改字、合并、删除</source>
        <translation>Edit this paragraph: change words, merge, delete</translation>
    </message>
    <message>
        <source>全部替换：先选中听错的词再点，整场录音一起改</source>
        <translation>Replace all: select a misheard word first, then click to fix the whole recording</translation>
    </message>
    <message>
        <source>问这段：在下面的问答框里接着写问题</source>
        <translation>Ask about this paragraph: go on writing the question in the box below</translation>
    </message>
    <message>
        <source>标记这段</source>
        <translation>Mark this paragraph</translation>
    </message>
</context>
<context>
    <name>ParagraphDelegate</name>
    <message>
        <source>从 %1 播放</source>
        <translation>Play from %1</translation>
    </message>
    <message>
        <source>从这段开头播放；点正文里的某一句，从那一句播放</source>
        <translation>Play from the start of this paragraph; click a sentence in the text to play from that sentence</translation>
    </message>
    <message>
        <source>已手改</source>
        <translation>Edited</translation>
    </message>
    <message>
        <source>这段手动改过；点编辑可以恢复原文</source>
        <translation>This paragraph was edited by hand; Edit can restore the original</translation>
    </message>
</context>
<context>
    <name>ParagraphEditor</name>
    <message>
        <source>这段的文字</source>
        <translation>Paragraph text</translation>
    </message>
    <message>
        <source>和下一段合并</source>
        <translation>Merge with next</translation>
    </message>
    <message>
        <source>把下一段接到这一段后面</source>
        <translation>Append the next paragraph to this one</translation>
    </message>
    <message>
        <source>删除这段</source>
        <translation>Delete paragraph</translation>
    </message>
    <message>
        <source>恢复原文</source>
        <translation>Restore original</translation>
    </message>
    <message>
        <source>去掉手动的修改，回到转写稿原来的文字</source>
        <translation>Drop the hand edits and go back to the transcript’s original text</translation>
    </message>
    <message>
        <source>回车保存 · Esc 取消</source>
        <translation>Return saves · Esc cancels</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>PasteWords</name>
    <message>
        <source>批量添加</source>
        <translation>Add Many</translation>
    </message>
    <message>
        <source>一行一个词（逗号、顿号也能分开）；已经在词库里的会跳过。</source>
        <translation>One term per line (commas also separate); terms already in the vocabulary are skipped.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message numerus="yes">
        <source>%n 个词</source>
        <translation>
            <numerusform>%n term</numerusform>
            <numerusform>%n terms</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PermissionLine</name>
    <message>
        <source>麦克风</source>
        <translation>the microphone</translation>
    </message>
    <message>
        <source>屏幕录制</source>
        <translation>screen recording</translation>
    </message>
    <message>
        <source>麦克风和屏幕录制都能用</source>
        <translation>Microphone and screen recording are available</translation>
    </message>
    <message>
        <source>麦克风能用</source>
        <translation>Microphone available</translation>
    </message>
    <message>
        <source>没找到麦克风</source>
        <translation>no microphone found</translation>
    </message>
    <message>
        <source>录屏要在 X11 桌面里运行</source>
        <translation>screen recording needs an X11 session</translation>
    </message>
    <message>
        <source>这台电脑上用不了%1：%2</source>
        <translation>This computer can’t use %1: %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>PermissionLineView</name>
    <message>
        <source>打开声音设置</source>
        <translation>Open sound settings</translation>
    </message>
</context>
<context>
    <name>PermissionList</name>
    <message>
        <source>屏幕录制</source>
        <translation>Screen Recording</translation>
    </message>
    <message>
        <source>录屏、截幻灯片时需要</source>
        <translation>Needed to record the screen and capture slides</translation>
    </message>
    <message>
        <source>这个 Wayland 桌面没有 X11（XWayland），录不了屏：打开 XWayland，或在登录界面换成 X11（Xorg）会话</source>
        <translation>This Wayland desktop has no X11 (XWayland), so the screen can’t be recorded: turn on XWayland, or choose an X11 (Xorg) session on the login screen</translation>
    </message>
    <message>
        <source>没有连上图形桌面，录不了屏</source>
        <translation>No graphical desktop is connected, so the screen can’t be recorded</translation>
    </message>
    <message>
        <source>X11 桌面里录屏不用另外打开</source>
        <translation>On an X11 desktop screen recording needs nothing turned on</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Turn On</translation>
    </message>
    <message>
        <source>麦克风</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>录你自己说话，或线下讲座、现场会议。现在用的是 %1</source>
        <translation>Records you speaking, or a lecture or meeting in the room. Now using %1</translation>
    </message>
    <message>
        <source>连不上声音服务（PulseAudio 或 PipeWire），录不了音：启动它后切回 Orlatch</source>
        <translation>Can’t reach the sound server (PulseAudio or PipeWire), so nothing can be recorded: start it, then come back to Orlatch</translation>
    </message>
    <message>
        <source>没找到麦克风：接上一个，或在声音设置里打开输入设备</source>
        <translation>No microphone found: plug one in, or turn on an input device in the sound settings</translation>
    </message>
    <message>
        <source>录你自己说话，或线下讲座、现场会议</source>
        <translation>Records you speaking, or a lecture or meeting in the room</translation>
    </message>
    <message>
        <source>要关掉，在打开的声音设置里关</source>
        <translation>To turn it off, use the sound settings that open</translation>
    </message>
    <message>
        <source>打开声音设置</source>
        <translation>Open Sound Settings</translation>
    </message>
    <message>
        <source>通知（可选）</source>
        <translation>Notifications (optional)</translation>
    </message>
    <message>
        <source>总结和报告写好时提醒你（由 %1 显示）</source>
        <translation>Tells you when a summary or report is ready (shown by %1)</translation>
    </message>
    <message>
        <source>桌面上没有通知服务，提醒发不出来：装一个，比如 %1</source>
        <translation>The desktop has no notification service, so no notices can be shown: install one, such as %1</translation>
    </message>
    <message>
        <source>总结和报告写好时提醒你</source>
        <translation>Tells you when a summary or report is ready</translation>
    </message>
    <message>
        <source>安装通知服务</source>
        <translation>Install a notification service</translation>
    </message>
    <message>
        <source>录电脑声音</source>
        <translation>Computer Audio</translation>
    </message>
    <message>
        <source>录整台电脑或某个 App 放出的声音，从 %1 录</source>
        <translation>Records what the whole computer or one app plays, from %1</translation>
    </message>
    <message>
        <source>能录</source>
        <translation>Available</translation>
    </message>
    <message>
        <source>连不上声音服务，录不了电脑声音</source>
        <translation>Can’t reach the sound server, so computer audio can’t be recorded</translation>
    </message>
    <message>
        <source>录不了</source>
        <translation>Unavailable</translation>
    </message>
    <message>
        <source>没找到声音输出：接上耳机或音箱，或在声音设置里选一个输出</source>
        <translation>No sound output found: plug in headphones or speakers, or choose an output in the sound settings</translation>
    </message>
    <message>
        <source>录整台电脑或某个 App 放出的声音</source>
        <translation>Records what the whole computer or one app plays</translation>
    </message>
    <message>
        <source>正在查看…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <source>正在安装，可以先继续下一步</source>
        <translation>Installing; you can go on to the next step meanwhile</translation>
    </message>
    <message>
        <source>这台电脑上还没有这种语言的语音模型：照样能录音，换成有模型的语言才能转成文字</source>
        <translation>There is no speech model for this language on this computer yet: you can still record, and transcribe once you pick a language that has one</translation>
    </message>
    <message>
        <source>在本机把声音转成文字，按你常听的语言安装一次</source>
        <translation>Turns speech into text on this computer; install it once for the language you hear most</translation>
    </message>
    <message>
        <source>装好了，但还是找不到模型：在终端里运行下面这行再试</source>
        <translation>Installed, but the model still can’t be found: run this line in a terminal and try again</translation>
    </message>
    <message>
        <source>这台电脑上没有能直接安装的服务：在终端里运行下面这行，装好后切回 Orlatch</source>
        <translation>Nothing on this computer can install it directly: run this line in a terminal, then come back to Orlatch</translation>
    </message>
    <message>
        <source>现在装不了：可以在终端里运行下面这行。可以先录：装好后再转成文字。</source>
        <translation>It can’t be installed right now: you can run this line in a terminal. You can record meanwhile and transcribe once it is installed.</translation>
    </message>
    <message>
        <source>开始录屏时桌面会问你录哪块屏幕或哪个窗口，选过一次就记住了；Orlatch 自己的面板（字幕、标记面板）也会录进去</source>
        <translation>When a screen recording starts, the desktop asks which screen or window to record, and remembers the choice; Orlatch’s own panels (captions, the mark-note panel) show in the recording</translation>
    </message>
    <message>
        <source>这个 Wayland 桌面没有屏幕录制接口（xdg-desktop-portal），只能录 X11 程序的窗口：装上你桌面的门户（GNOME 是 xdg-desktop-portal-gnome），或在登录界面换成 X11（Xorg）会话</source>
        <translation>This Wayland desktop has no screen recording portal (xdg-desktop-portal), so only X11 programs’ windows can be recorded: install your desktop’s portal (xdg-desktop-portal-gnome on GNOME), or choose an X11 (Xorg) session on the login screen</translation>
    </message>
    <message>
        <source>桌面在开始录屏时问你</source>
        <translation>The desktop asks when a screen recording starts</translation>
    </message>
</context>
<context>
    <name>PermissionRow</name>
    <message>
        <source>改好以后，要重新打开 Orlatch 才生效。</source>
        <translation>Orlatch has to be reopened for the change to take effect.</translation>
    </message>
    <message>
        <source>重新打开 Orlatch</source>
        <translation>Reopen Orlatch</translation>
    </message>
</context>
<context>
    <name>PermissionStep</name>
    <message>
        <source>打开权限，备好语音模型</source>
        <translation>Permissions and Speech Model</translation>
    </message>
    <message>
        <source>第一次录音之前设好，免得录完才发现没有声音。</source>
        <translation>Set these up before your first recording, so you don’t find out afterwards that there was no sound.</translation>
    </message>
</context>
<context>
    <name>PillLabel</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>PlayerHookup</name>
    <message>
        <source>视频在这里。
点它收起或打开小窗，快捷键 V</source>
        <translation>The video is here.
Click to hide it or open the small window; shortcut V</translation>
    </message>
</context>
<context>
    <name>PlayerWindowView</name>
    <message>
        <source>暂停（空格）</source>
        <translation>Pause (Space)</translation>
    </message>
    <message>
        <source>播放（空格）</source>
        <translation>Play (Space)</translation>
    </message>
    <message>
        <source>播放速度</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>取消置顶</source>
        <translation>Stop keeping on top</translation>
    </message>
    <message>
        <source>置顶：一直浮在其他窗口上面</source>
        <translation>Keep on top of other windows</translation>
    </message>
    <message>
        <source>退出全屏（Esc）</source>
        <translation>Exit full screen (Esc)</translation>
    </message>
    <message>
        <source>全屏（F，或双击画面）</source>
        <translation>Full screen (F, or double-click the picture)</translation>
    </message>
</context>
<context>
    <name>Processing</name>
    <message>
        <source>保存录音、转成文字</source>
        <translation>Save and transcribe</translation>
    </message>
    <message>
        <source>校对转写稿</source>
        <translation>Clean up the transcript</translation>
    </message>
    <message>
        <source>写总结</source>
        <translation>Write the summary</translation>
    </message>
    <message>
        <source>准备总结</source>
        <translation>Prepare the summary</translation>
    </message>
    <message>
        <source>整理讲者的提纲</source>
        <translation>Outline the talk</translation>
    </message>
    <message>
        <source>撰写各章和问答</source>
        <translation>Write chapters and Q&amp;A</translation>
    </message>
    <message>
        <source>补漏、通读审稿</source>
        <translation>Fill gaps and review</translation>
    </message>
</context>
<context>
    <name>ProcessingCards</name>
    <message>
        <source>关掉</source>
        <translation>Dismiss</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>%n 项</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>前面还有 %n 项</source>
        <translation>
            <numerusform>%n ahead</numerusform>
            <numerusform>%n ahead</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProcessingSteps</name>
    <message>
        <source>可以关掉窗口去做别的，好了会通知你。</source>
        <translation>You can close the window and do something else; you’ll be notified when it’s done.</translation>
    </message>
</context>
<context>
    <name>ProfileEditor</name>
    <message>
        <source>这是正在使用的接口。%1删掉后就没有能写总结的接口了。</source>
        <translation>This is the provider in use. %1Once it is deleted, no provider is left to write summaries.</translation>
    </message>
    <message>
        <source>这是正在使用的接口。%1删掉后用「%2」写总结。</source>
        <translation>This is the provider in use. %1Once it is deleted, “%2” writes the summaries.</translation>
    </message>
    <message>
        <source>它的 API Key 也会一起删掉。</source>
        <translation>Its API key is deleted with it.</translation>
    </message>
    <message>
        <source>删除「%1」？</source>
        <translation>Delete “%1”?</translation>
    </message>
    <message>
        <source>%1 秒内没有等到回应，测试停下了：检查上面的接口地址和网络，再点「测试连接」。</source>
        <translation>No answer came within %1 seconds, so the test stopped: check the address above and the network, then click “Test Connection”.</translation>
    </message>
    <message>
        <source>连不上这个接口：检查网络，以及上面的接口地址对不对，再点「测试连接」。</source>
        <translation>This provider can’t be reached: check the network and the address above, then click “Test Connection”.</translation>
    </message>
    <message>
        <source>连不上这台电脑上的服务（%1）：先把它打开（Ollama 是在终端里运行 ollama serve），再点「测试连接」。</source>
        <translation>The service on this computer (%1) can’t be reached: start it first (for Ollama, run ollama serve in a terminal), then click “Test Connection”.</translation>
    </message>
    <message>
        <source>「%1」是 Orlatch 预设的模型名，服务商可能已经换了更新的：对照它的文档确认一下，「测试连接」也能试出来。</source>
        <translation>“%1” is the model name Orlatch presets; the provider may have a newer one by now. Check it against its documentation; “Test Connection” tries it too.</translation>
    </message>
    <message>
        <source>「%1」只是个例子：填这台电脑上已经下载的模型（在终端里运行 ollama list 可以看到）。</source>
        <translation>“%1” is only an example: enter a model already downloaded on this computer (run ollama list in a terminal to see them).</translation>
    </message>
    <message>
        <source>没有能用的密钥环：Key 保存在本机的密钥文件里（资料库里的 keys.json，只有你的账户能读）。</source>
        <translation>No keyring can be used: the key is kept in this computer’s key file (keys.json in the library, readable by your account only).</translation>
    </message>
    <message>
        <source>Key 保存在桌面的密钥环里。</source>
        <translation>The key is kept in the desktop’s keyring.</translation>
    </message>
    <message>
        <source>编辑「%1」</source>
        <translation>Edit “%1”</translation>
    </message>
    <message>
        <source>深度思考：写总结前让模型先想一遍，慢一些（14 分钟的录音约 1～2 分钟），但总结明显更准、更全；校对始终不开思考。转写稿超过模型上下文的约六成时，会先分段整理再合并；2 小时中文录音大约 2～3 万 token。</source>
        <translation>Deep thinking: the model thinks the summary through before writing it. It is slower (about 1–2 minutes for a 14-minute recording), but the summary is clearly more accurate and complete; cleanup never uses thinking. When a transcript is longer than about 60 % of the model’s context, it is summarized part by part and then merged; a 2-hour Chinese recording is about 20,000–30,000 tokens.</translation>
    </message>
    <message>
        <source>保存后会删掉已存的 Key</source>
        <translation>The stored key will be deleted when you save</translation>
    </message>
    <message>
        <source>已保存 · 输入新的 Key 会替换它</source>
        <translation>Saved · Type a new key to replace it</translation>
    </message>
    <message>
        <source>粘贴 API Key</source>
        <translation>Paste API Key</translation>
    </message>
    <message>
        <source>没能保存：设置文件写不进去。你填的内容还在这里，可以再点一次「保存」。</source>
        <translation>Couldn’t save: the settings file can’t be written. What you entered is still here; you can click “Save” again.</translation>
    </message>
    <message>
        <source>没能保存：这个接口已经删掉了。</source>
        <translation>Couldn’t save: this provider has been deleted.</translation>
    </message>
    <message>
        <source>API Key 没能保存：密钥环和 Key 文件都写不进去。Key 还在输入框里，可以再点一次「保存」。</source>
        <translation>Couldn’t save the API key: neither the keyring nor the key file can be written. The key is still in the field; you can click “Save” again.</translation>
    </message>
    <message>
        <source>连接成功，模型回复：%1</source>
        <translation>Connected. The model replied: %1</translation>
    </message>
    <message>
        <source>只回复两个字：可以</source>
        <translation>Reply with one word only: OK</translation>
    </message>
    <message>
        <source>已删除「%1」。</source>
        <translation>Deleted “%1”.</translation>
    </message>
    <message>
        <source>已删除「%1」。现在用「%2」写总结。</source>
        <translation>Deleted “%1”. Summaries are now written with “%2”.</translation>
    </message>
    <message>
        <source>已删除「%1」。现在没有可用的接口，录音后不会写总结：在上面添加一个接口，或下载本机 AI。</source>
        <translation>Deleted “%1”. No provider is left, so no summaries will be written after recordings: add a provider above, or download Local AI.</translation>
    </message>
</context>
<context>
    <name>ProfileEditorView</name>
    <message>
        <source>删除接口「%1」</source>
        <translation>Delete the Provider “%1”</translation>
    </message>
    <message>
        <source>保存「%1」</source>
        <translation>Save “%1”</translation>
    </message>
    <message>
        <source>放弃对「%1」的修改</source>
        <translation>Discard the Changes to “%1”</translation>
    </message>
    <message>
        <source>上次没保存的改动还在这里</source>
        <translation>The changes not saved last time are still here</translation>
    </message>
    <message>
        <source>取消测试</source>
        <translation>Cancel the Test</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>获取 API Key（打开服务商的网页）</source>
        <translation>Get an API Key (Opens the Provider’s Web Page)</translation>
    </message>
    <message>
        <source>清除已存的 API Key</source>
        <translation>Clear the Saved API Key</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>接口类型</source>
        <translation>API Type</translation>
    </message>
    <message>
        <source>接口地址</source>
        <translation>API Address</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>看服务商的文档，如 deepseek-chat</source>
        <translation>See your provider’s docs, e.g. deepseek-chat</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存后删掉已存的 Key</source>
        <translation>Delete the stored key when saving</translation>
    </message>
    <message>
        <source>获取 Key</source>
        <translation>Get a Key</translation>
    </message>
    <message>
        <source>模型上下文（token）</source>
        <translation>Model Context (tokens)</translation>
    </message>
    <message>
        <source>总结时深度思考</source>
        <translation>Think Deeply for Summaries</translation>
    </message>
    <message>
        <source>测试中…</source>
        <translation>Testing…</translation>
    </message>
    <message>
        <source>测试连接</source>
        <translation>Test Connection</translation>
    </message>
    <message>
        <source>设为使用中</source>
        <translation>Make Active</translation>
    </message>
    <message>
        <source>正在保存…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>有改动还没保存</source>
        <translation>Not saved</translation>
    </message>
    <message>
        <source>放弃修改</source>
        <translation>Discard Changes</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>ProviderList</name>
    <message>
        <source>还没填模型</source>
        <translation>No model yet</translation>
    </message>
</context>
<context>
    <name>ProviderProfile</name>
    <message>
        <source>本机 AI</source>
        <translation>Local AI</translation>
    </message>
    <message>
        <source>OpenAI 兼容</source>
        <translation>OpenAI-compatible</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>智谱</source>
        <translation>Zhipu AI</translation>
    </message>
    <message>
        <source>通义千问</source>
        <translation>Qwen</translation>
    </message>
    <message>
        <source>Ollama（本机）</source>
        <translation>Ollama (local)</translation>
    </message>
    <message>
        <source>接口地址要以 https:// 开头。</source>
        <translation>The API address must start with https://.</translation>
    </message>
    <message>
        <source>接口地址格式不对。</source>
        <translation>The API address isn’t valid.</translation>
    </message>
    <message>
        <source>接口地址用的是不加密的 http://，API Key 会被别人看到。请改用 https://；只有这台电脑上的服务（localhost、127.0.0.1）可以用 http://。</source>
        <translation>The API address uses unencrypted http://, so others could see your API key. Use https:// instead; only services on this computer (localhost, 127.0.0.1) may use http://.</translation>
    </message>
</context>
<context>
    <name>ProviderSection</name>
    <message>
        <source>总结接口</source>
        <translation>Summary Providers</translation>
    </message>
    <message>
        <source>转写稿会发给「使用中」的接口来写总结。支持 OpenAI 兼容接口（new-api、OpenRouter、DeepSeek、智谱、通义、Kimi、Gemini、Ollama 等）和 Anthropic。</source>
        <translation>Transcripts are sent to the active provider to write summaries. OpenAI-compatible APIs (new-api, OpenRouter, DeepSeek, Zhipu, Qwen, Kimi, Gemini, Ollama and more) and Anthropic are supported.</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>还没有接口。从下面选你用的 AI 服务商，再粘贴它给的 API Key。</source>
        <translation>No provider yet. Choose your AI provider below, then paste the API key it gave you.</translation>
    </message>
    <message>
        <source>添加接口</source>
        <translation>Add Provider</translation>
    </message>
    <message>
        <source>自定义…</source>
        <translation>Custom…</translation>
    </message>
</context>
<context>
    <name>ProviderStep</name>
    <message>
        <source>不用账号：装好 llama-server（Debian 12 没有它的软件包）后，在设置 › AI 接口里下载本机 AI。</source>
        <translation>Without an account: install llama-server (Debian 12 has no package of it), then download Local AI in Settings › AI Providers.</translation>
    </message>
    <message>
        <source>3. 点「测试连接」：连接成功就保存好了；不是使用中的接口，再点「设为使用中」</source>
        <translation>3. Click “Test Connection”: once it connects, it is saved; if it is not the provider in use, click “Make Active” too</translation>
    </message>
    <message>
        <source>1. 选你用的服务商（OpenAI、Anthropic、DeepSeek 等），地址和模型名称会填好</source>
        <translation>1. Pick your provider (OpenAI, Anthropic, DeepSeek and others); the address and the model name fill themselves in</translation>
    </message>
    <message>
        <source>用自己的账号，在下面或设置 › AI 接口里：</source>
        <translation>With your own account, below or in Settings › AI Providers:</translation>
    </message>
    <message>
        <source>录音和转文字不需要 AI。总结、报告和问答要接一个 AI：用你自己的 AI 账号，在服务商网站拿一个 API Key 粘贴进来；或者装好 llama-server 后在设置里下载本机 AI，不用账号、不花钱，只是慢一些。</source>
        <translation>Recording and transcription need no AI. Summaries, reports and questions need one: use your own AI account, getting an API key from the provider’s site and pasting it here; or, once llama-server is installed, download Local AI in Settings, with no account and no cost, just slower.</translation>
    </message>
    <message>
        <source>接上 AI，自动写总结</source>
        <translation>Connect an AI for Summaries</translation>
    </message>
    <message>
        <source>录音和转文字不需要 AI。总结、报告和问答要接一个 AI：可以在设置里下载本机 AI，不用账号、不花钱；也可以用你自己的 AI 账号，在服务商网站拿一个 API Key 粘贴进来，写得更好更快。</source>
        <translation>Recording and transcription need no AI. Summaries, reports and questions need one: download Local AI in Settings, with no account and at no cost; or use your own AI account by getting an API key on the provider’s site and pasting it in, for better and faster writing.</translation>
    </message>
    <message>
        <source>最省事：在设置 › AI 接口里点下载本机 AI，下载完就能用。用自己的账号：</source>
        <translation>The easiest: download Local AI in Settings › AI Providers; it works once downloaded. With your own account:</translation>
    </message>
    <message>
        <source>1. 在设置里点「添加接口」，选你用的服务商（OpenAI、Anthropic、DeepSeek 等）</source>
        <translation>1. In Settings click “Add Provider” and pick your provider (OpenAI, Anthropic, DeepSeek and more)</translation>
    </message>
    <message>
        <source>2. 点「获取 Key」，在服务商网站新建一个 Key，复制回来粘贴</source>
        <translation>2. Click “Get a Key”, create a key on the provider’s site, copy it and paste it here</translation>
    </message>
    <message>
        <source>3. 填模型名称，点「测试连接」，再点「设为使用中」</source>
        <translation>3. Enter the model name, click “Test Connection”, then “Make Active”</translation>
    </message>
    <message>
        <source>去设置 AI 接口</source>
        <translation>Set Up AI Providers</translation>
    </message>
    <message>
        <source>也可以先跳过，以后在设置里接。</source>
        <translation>You can also skip this and connect one later in Settings.</translation>
    </message>
    <message>
        <source>也可以就在这里接：</source>
        <translation>Or connect one right here:</translation>
    </message>
</context>
<context>
    <name>QuestionRow</name>
    <message>
        <source>已展开</source>
        <translation>expanded</translation>
    </message>
    <message>
        <source>已收起</source>
        <translation>collapsed</translation>
    </message>
</context>
<context>
    <name>QuickQuestionCard</name>
    <message>
        <source>快捷提问</source>
        <translation>Quick questions</translation>
    </message>
    <message>
        <source>删除这个快捷提问</source>
        <translation>Delete this quick question</translation>
    </message>
    <message>
        <source>问过的问题可以在答案下面点「存为快捷提问」，以后一点就问。</source>
        <translation>Click &quot;Save as quick question&quot; under an answer to ask it again with one click.</translation>
    </message>
    <message>
        <source>按 Delete 删除这个快捷提问</source>
        <translation>Press Delete to remove this quick question</translation>
    </message>
</context>
<context>
    <name>QuickQuestions</name>
    <message>
        <source>列出要点</source>
        <translation>Key Points</translation>
    </message>
    <message>
        <source>这场录音讲了哪些要点？按时间顺序分条列出，每条带时间。</source>
        <translation>What are the key points of this recording? List them in order, each with its time.</translation>
    </message>
    <message>
        <source>可以照着做的</source>
        <translation>Things to Do</translation>
    </message>
    <message>
        <source>讲者建议听众具体去做哪些事？逐条写出做法和前提条件，每条带时间。</source>
        <translation>What does the speaker suggest the audience actually do? List each practice with its conditions and its time.</translation>
    </message>
    <message>
        <source>提到的工具和网站</source>
        <translation>Tools and Sites Mentioned</translation>
    </message>
    <message>
        <source>录音里提到了哪些工具、网站、产品、书或人名？每个说一句是在讲什么，带时间。</source>
        <translation>Which tools, websites, products, books or people are mentioned? Say in a line what each is about, with its time.</translation>
    </message>
    <message>
        <source>数字和例子</source>
        <translation>Numbers and Examples</translation>
    </message>
    <message>
        <source>录音里提到了哪些具体数字、数据或例子？每条说明是在讲什么，带时间。</source>
        <translation>Which specific numbers, data or examples come up? Say what each is about, with its time.</translation>
    </message>
    <message>
        <source>写一段转发</source>
        <translation>Write a Share</translation>
    </message>
    <message>
        <source>用 3 到 5 句话概括这场录音，写成可以直接转发给同事的一段话，带上最关键的一两个时间。</source>
        <translation>Sum up this recording in 3 to 5 sentences, as a paragraph you can forward to colleagues, with the one or two most important times.</translation>
    </message>
</context>
<context>
    <name>QuitGuard</name>
    <message>
        <source>正在保存刚才的录制，现在退出，视频可能合不上声音。</source>
        <translation>The recording you just stopped is being saved. Quitting now may leave its video without sound.</translation>
    </message>
    <message>
        <source>网页报告正在整理中，现在退出就会中断，下次要重新整理。</source>
        <translation>A web report is being written. Quitting now stops it, and it has to start over next time.</translation>
    </message>
    <message>
        <source>总结或校对正在生成，现在退出就会中断，下次要重新生成。</source>
        <translation>A summary or cleanup is being written. Quitting now stops it, and it has to start over next time.</translation>
    </message>
    <message>
        <source>正在从视频里提取幻灯片，现在退出就会中断，原来的截图保留，下次要重新提取。</source>
        <translation>Slides are being taken from the video. Quitting now stops it; the earlier images stay, and it has to start over next time.</translation>
    </message>
</context>
<context>
    <name>RangeModel</name>
    <message>
        <source>这个窗口</source>
        <translation>This Window</translation>
    </message>
    <message>
        <source>整个屏幕</source>
        <comment>range.display</comment>
        <translation>Entire Screen</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>只录这个窗口：挪动它、被别的窗口挡住一点都没关系。</source>
        <translation>Records only this window: moving it or having it partly covered is fine.</translation>
    </message>
    <message>
        <source>录整块屏幕：切到别的软件也会录进去。</source>
        <translation>Records the whole screen: other apps you switch to are recorded too.</translation>
    </message>
    <message>
        <source>在窗口的画面上拖一个框，只录框里的部分，比如只框住幻灯片。可以拖动框或它的四个角来调整。</source>
        <translation>Drag a box on the window’s picture to record only what is inside, such as just the slides. Drag the box or its corners to adjust it.</translation>
    </message>
    <message>
        <source>在屏幕的画面上拖一个框，只录框里的部分。可以拖动框或它的四个角来调整。</source>
        <translation>Drag a box on the screen’s picture to record only what is inside. Drag the box or its corners to adjust it.</translation>
    </message>
    <message>
        <source>还没框</source>
        <translation>No region yet</translation>
    </message>
    <message>
        <source>这个画面是桌面给的：Orlatch 自己的面板（字幕、标记面板等）也会录进去；自定义的框从这块画面里裁出来。</source>
        <translation>The desktop gave this picture: Orlatch’s own panels (captions, the mark-note panel and others) show in it; a custom box is cut from it.</translation>
    </message>
</context>
<context>
    <name>RangePanel</name>
    <message>
        <source>录制范围</source>
        <translation>Recording Area</translation>
    </message>
    <message>
        <source>没拿到画面预览，可以直接开始录制</source>
        <translation>No preview could be taken; you can start recording right away</translation>
    </message>
    <message>
        <source>不录画面</source>
        <translation>No Screen</translation>
    </message>
    <message>
        <source>开始录制</source>
        <translation>Start Recording</translation>
    </message>
</context>
<context>
    <name>RecordPaneModel</name>
    <message>
        <source>录制中</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>%1 停止</source>
        <translation>%1 Stop</translation>
    </message>
</context>
<context>
    <name>RecordSetup</name>
    <message>
        <source>这台电脑上没有「%1」的语音模型：这次录音只保存声音，不会转成文字。换一种有模型的语言，或者在设置 › 录制里装上模型。</source>
        <translation>This computer has no speech model for “%1”: this recording keeps its sound without text. Choose a language that has a model, or install the model in Settings › Recording.</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <comment>mic.default.short</comment>
        <translation>System default</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>麦克风</source>
        <comment>record.option.mic</comment>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>声音</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>整台电脑</source>
        <translation>Whole computer</translation>
    </message>
    <message>
        <source>画面</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>录</source>
        <comment>screen.mode.on</comment>
        <translation>Record</translation>
    </message>
    <message>
        <source>不录</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>截幻灯片</source>
        <translation>Slides</translation>
    </message>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>画面换了并停稳 2 秒就存一张截图，在这台电脑上识别出上面的字。总结、问答和 AI 校对会参考这些字</source>
        <translation>When the picture changes and holds for 2 s, a screenshot is kept and its text read on this computer; summaries, answers and AI proofreading use it</translation>
    </message>
    <message>
        <source>提纲</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>没有</source>
        <translation>None</translation>
    </message>
    <message>
        <source>可不填。贴上课程大纲、议程或讲者的提纲，总结会按它分章节，没讲到的会标出来</source>
        <translation>Optional. Paste a syllabus, agenda or the speaker’s outline; the summary follows its chapters and marks what was not covered</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>跟随系统（%1）</source>
        <translation>System default (%1)</translation>
    </message>
    <message>
        <source>%1（没连上）</source>
        <translation>%1 (not connected)</translation>
    </message>
    <message>
        <source>关（只听不说）</source>
        <translation>Off (listen only)</translation>
    </message>
    <message>
        <source>整台电脑播放的声音</source>
        <translation>Everything this computer plays</translation>
    </message>
    <message>
        <source>只录 %1</source>
        <translation>Only %1</translation>
    </message>
    <message>
        <source> · 正在播放</source>
        <translation> · playing</translation>
    </message>
    <message>
        <source> · 未打开</source>
        <translation> · not open</translation>
    </message>
    <message>
        <source>只录 %1 · 只能录整台电脑</source>
        <translation>Only %1 · whole computer only</translation>
    </message>
    <message>
        <source>打开声音设置</source>
        <translation>Open sound settings</translation>
    </message>
    <message>
        <source>录音和转写都在这台电脑上，不联网、不花钱；只有总结、校对和问答会把文字发给你设置的 AI 接口。</source>
        <translation>Recording and transcription stay on this computer, offline and free; only summaries, proofreading and questions send text to the AI service you set up.</translation>
    </message>
    <message>
        <source>录制时电脑不会自动休眠，但合上盖子会停。</source>
        <translation>The computer won’t sleep while recording, but closing the lid stops it.</translation>
    </message>
    <message>
        <source>录下电脑播放的声音：Zoom、Google Meet、Teams、Webex、Slack、Discord 等会议，还有网课、直播都行。外放时麦克风会把对方的声音再录一遍，建议戴耳机；只听不说可以在「麦克风」里选「关」。</source>
        <translation>Records what the computer plays: Zoom, Google Meet, Teams, Webex, Slack, Discord meetings, classes and streams. On speakers the microphone records the other side again, so use headphones; if you only listen, set Microphone to Off.</translation>
    </message>
    <message>
        <source>录下电脑播放的声音：网课、讲座、直播，还有 Zoom、Google Meet、Teams 等会议都行。只想录某个软件的声音，在「声音」里选它。</source>
        <translation>Records what the computer plays: classes, talks, streams, and meetings such as Zoom, Google Meet and Teams. To record one app only, choose it under Sound.</translation>
    </message>
    <message>
        <source>只录麦克风。把电脑放在桌子中间，离每个人都不太远，效果最好。</source>
        <translation>Microphone only. Put the computer in the middle of the table, near everyone, for the best result.</translation>
    </message>
    <message>
        <source>开会时先告诉大家你在录。</source>
        <translation>Tell everyone you are recording.</translation>
    </message>
    <message>
        <source>开始后会弹出选择窗口，点选要录的窗口或屏幕。录屏时屏幕不会自动熄灭；请不要锁屏，锁屏期间录不到画面。</source>
        <translation>After starting, a picker opens: click the window or screen to record. The screen stays on while recording; don’t lock it, nothing is captured while locked.</translation>
    </message>
    <message>
        <source>选好窗口后会问你录多大：这个窗口、整个屏幕，或在画面上自定义框一块，回车开始。自定义框住窗口的一部分时可以挪动窗口；录制中请不要滚动网页、不要改窗口大小，框的是整个屏幕时也不要挪窗口。</source>
        <translation>After choosing a window you pick the area: that window, the whole screen, or a custom frame, then press Return. A frame on part of a window may move with it; while recording don’t scroll the page or resize the window, and with the whole screen framed don’t move the window.</translation>
    </message>
    <message>
        <source>幻灯片旁边有滚动的聊天区或摄像头画面时，只框住幻灯片：截图更干净，重复的更少。</source>
        <translation>When chat or camera video sits beside the slides, frame only the slides: cleaner shots, fewer repeats.</translation>
    </message>
    <message>
        <source>选的是窗口时，录制中可以用别的窗口，但不要把它完全盖住、最小化或切到别的桌面，露出一角就行：浏览器看不见这个窗口时会停止画视频，录下来是白屏。被盖住时 Orlatch 会提醒你。</source>
        <translation>With a window chosen you may use other windows, but don’t cover it fully, minimise it or switch desktops; a corner showing is enough. A browser stops drawing video it can’t see and the recording turns white. Orlatch warns you when it is covered.</translation>
    </message>
    <message>
        <source>也可以点播放器上的画中画按钮，把视频弹成小窗再选它：小窗总在最上面，不会被挡住，但画面会小一些。</source>
        <translation>You can also pop the video out with the player’s picture-in-picture button and choose that: it stays on top and uncovered, though smaller.</translation>
    </message>
    <message>
        <source>录屏时建议打开勿扰模式，免得通知被录进画面。</source>
        <translation>Turn on Do Not Disturb while recording the screen so notifications aren’t captured.</translation>
    </message>
    <message>
        <source>在任何地方按 %1 开始或停止录制，托盘图标也能操作。</source>
        <translation>Press %1 anywhere to start or stop recording, or use the tray icon.</translation>
    </message>
    <message>
        <source>%1 只能录整台电脑</source>
        <translation>%1 can only be recorded as the whole computer</translation>
    </message>
    <message>
        <source>点这里展开，看看录制前要注意什么</source>
        <translation>Click here to see what to keep in mind before recording</translation>
    </message>
    <message numerus="yes">
        <source>%n 字</source>
        <translation>
            <numerusform>%n character</numerusform>
            <numerusform>%n characters</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecordSetupView</name>
    <message>
        <source>录一场分享</source>
        <translation>Record a session</translation>
    </message>
    <message>
        <source>开始后可以把这个窗口关掉，录音在托盘里继续。</source>
        <translation>Once started you can close this window; recording goes on in the tray.</translation>
    </message>
    <message>
        <source>Zoom、Google Meet、Teams、Webex、Slack、Discord……什么会议都能录：录的是这台电脑放出来的声音，不用装插件。</source>
        <translation>Zoom, Google Meet, Teams, Webex, Slack, Discord… any meeting works: it records the sound this computer plays, no plug-in needed.</translation>
    </message>
    <message>
        <source>识别语言</source>
        <translation>Speech language</translation>
    </message>
    <message>
        <source>录谁的声音</source>
        <translation>Whose sound</translation>
    </message>
    <message>
        <source>添加其他 App…</source>
        <translation>Add another app…</translation>
    </message>
    <message>
        <source>用蓝牙耳机的麦克风时，耳机里的声音会变差，转写也会差一些（系统切到通话模式）。只听不说的话，建议换成电脑自带的麦克风。</source>
        <translation>With a Bluetooth headset’s microphone, the headset sounds worse and transcripts suffer (the system switches to call mode). If you only listen, use the computer’s own microphone.</translation>
    </message>
    <message>
        <source>开始录制</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>已经有录好的音频或视频？拖进窗口，或</source>
        <translation>Already have audio or video? Drop it on the window, or </translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>choose files</translation>
    </message>
    <message>
        <source>网课视频、手机录音、下载的分享都行。在这台电脑上转写，用上面选的识别语言和提纲；视频会一起存下来，可以播放、截取幻灯片</source>
        <translation>Course videos, phone recordings, downloaded talks. Transcribed on this computer with the language and outline above; videos are kept for playback and slides</translation>
    </message>
    <message>
        <source>，或</source>
        <translation>, or </translation>
    </message>
    <message>
        <source>粘贴链接</source>
        <translation>paste a link</translation>
    </message>
    <message>
        <source>YouTube 等视频网站的回放：下载声音后在这台电脑上转写</source>
        <translation>Replays from YouTube and other video sites: the sound is downloaded and transcribed on this computer</translation>
    </message>
    <message>
        <source>正在处理</source>
        <translation>In progress</translation>
    </message>
    <message>
        <source>录制前要知道的几件事</source>
        <translation>Good to know before recording</translation>
    </message>
    <message>
        <source>选音频或视频文件，可以一次选几个</source>
        <translation>Choose audio or video files, several at once</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>音频或视频</source>
        <translation>Audio or video</translation>
    </message>
</context>
<context>
    <name>RecordingController</name>
    <message>
        <source>没有麦克风权限。点下面的按钮打开系统设置，在列表里打开 Orlatch。</source>
        <translation>No microphone access. Click the button below to open system settings, then turn on Orlatch in the list.</translation>
    </message>
    <message>
        <source>语音识别模型还没准备好（多半是网络不通），这次先只录声音，不显示实时文字。录完会自动转成文字；网络不通的话，联网后在这条录音里点「转成文字」。</source>
        <translation>The speech model isn’t ready (most likely there’s no network), so this time only sound is recorded, without live text. It will be transcribed when you stop; if you’re offline, click “Transcribe” in this recording once you’re back online.</translation>
    </message>
    <message>
        <source>实时转写中断了，后面的话没有实时文字。录完会自动把整段录音转成文字。</source>
        <translation>Live transcription stopped, so there’s no live text from here on. The whole recording will be transcribed when you stop.</translation>
    </message>
    <message>
        <source>录音设备断开了，没能重新接上（%1）。现在没有在录声音：请检查麦克风或耳机，接好后会自动接着录；也可以先停止，再重新开始。</source>
        <translation>The recording device was disconnected and couldn’t be reconnected (%1). No sound is being recorded: check your microphone or headset, and recording picks up again once it’s back. You can also stop and start again.</translation>
    </message>
    <message>
        <source>录音中断了</source>
        <translation>Recording interrupted</translation>
    </message>
    <message>
        <source>录音设备断开了，现在没有在录声音。检查麦克风或耳机，接好后会自动接着录。</source>
        <translation>The recording device was disconnected, and no sound is being recorded. Check your microphone or headset; recording picks up again once it’s back.</translation>
    </message>
    <message>
        <source>请求麦克风权限…</source>
        <translation>Requesting microphone access…</translation>
    </message>
    <message>
        <source>准备语音识别模型…</source>
        <translation>Preparing the speech model…</translation>
    </message>
    <message>
        <source>下载语音识别模型 </source>
        <translation>Downloading the speech model </translation>
    </message>
    <message>
        <source>语音识别模型准备失败：</source>
        <translation>Couldn’t prepare the speech model: </translation>
    </message>
    <message>
        <source>磁盘剩余空间不到 3 GB，这次只录声音，没有录屏。</source>
        <translation>Less than 3 GB of disk space is left, so this time only sound is recorded, without screen video.</translation>
    </message>
    <message>
        <source>选的麦克风「%1」没连上，正在用系统默认的麦克风录。连上后会自动换回去。</source>
        <translation>The chosen microphone “%1” isn’t connected, so the system’s default microphone is recording. Orlatch switches back once it’s connected.</translation>
    </message>
    <message>
        <source>已自动停止录制</source>
        <translation>Recording stopped automatically</translation>
    </message>
    <message>
        <source>录音文件写不进去了（磁盘满了或出错），已自动停止并保存已经录下的部分。</source>
        <translation>The recording file can’t be written anymore (the disk is full or has an error). Recording stopped automatically, and everything recorded so far is saved.</translation>
    </message>
    <message>
        <source>录音写不进磁盘，已自动停止</source>
        <translation>Couldn’t write to disk, recording stopped</translation>
    </message>
    <message>
        <source>可能是磁盘满了或出错。已经录下的部分都保存好了，清理空间后再继续录。</source>
        <translation>The disk may be full or have an error. Everything recorded so far is saved; free up some space before you record again.</translation>
    </message>
    <message>
        <source>录音已经暂停半小时了</source>
        <translation>The recording has been paused for half an hour</translation>
    </message>
    <message>
        <source>还在暂停中，这段时间没有录下来。要接着录就点「继续」，录完了就点「停止」。</source>
        <translation>It’s still paused, and nothing has been recorded meanwhile. Click “Resume” to keep recording, or “Stop” if you’re done.</translation>
    </message>
    <message>
        <source>录音还在暂停</source>
        <translation>The recording is still paused</translation>
    </message>
    <message>
        <source>磁盘只剩 %1，已停止录屏，声音和文字继续录。</source>
        <translation>Only %1 of disk space is left, so screen recording stopped. Sound and text are still being recorded.</translation>
    </message>
    <message>
        <source>磁盘快满了，已自动停止并保存。</source>
        <translation>The disk is almost full, so the recording was stopped and saved.</translation>
    </message>
    <message>
        <source>磁盘快满，已自动停止录制</source>
        <translation>Disk almost full, recording stopped</translation>
    </message>
    <message>
        <source>只剩 %1。已录下的内容都保存好了，清理一些空间后再继续录。</source>
        <translation>Only %1 left. Everything recorded is saved; free up some space before you record again.</translation>
    </message>
    <message>
        <source>磁盘只剩 %1。快满时 Orlatch 会先停录屏、再自动停止并保存，不会丢已经录下的内容。</source>
        <translation>Only %1 of disk space is left. When the disk is nearly full, Orlatch first stops the screen video, then stops and saves the recording, so nothing recorded is lost.</translation>
    </message>
    <message>
        <source>录音文件写不进去了（磁盘满了或出错），已自动停止。录下的声音都留着，清理出空间后，下次打开 Orlatch 时会整理好。</source>
        <translation>The recording file can’t be written anymore (the disk is full or has an error), so recording stopped automatically. The sound recorded so far is kept; once there’s room, Orlatch finishes it the next time it opens.</translation>
    </message>
    <message>
        <source>可能是磁盘满了或出错。录下的声音都留着，但还没整理完：清理出空间后，下次打开 Orlatch 时会整理好。</source>
        <translation>The disk may be full or have an error. The sound recorded so far is kept but not finished yet: free up some space, and Orlatch finishes it the next time it opens.</translation>
    </message>
    <message>
        <source>磁盘快满了，已自动停止。录下的声音都留着，清理出空间后，下次打开 Orlatch 时会整理好。</source>
        <translation>The disk is almost full, so recording stopped automatically. The sound recorded so far is kept; once there’s room, Orlatch finishes it the next time it opens.</translation>
    </message>
    <message>
        <source>只剩 %1。录下的声音都留着，但还没整理完：清理一些空间后，下次打开 Orlatch 时会整理好。</source>
        <translation>Only %1 left. The sound recorded so far is kept but not finished yet: free up some space, and Orlatch finishes it the next time it opens.</translation>
    </message>
    <message>
        <source>这台电脑没有「%1」的离线语音识别模型，这次只录声音，不显示实时文字，录完也转不成文字。</source>
        <translation>This computer has no offline speech recognition model for “%1”: this time only the sound is recorded, with no live text, and it can’t be turned into text afterwards either.</translation>
    </message>
    <message>
        <source>会议结束，已自动停止录制</source>
        <translation>Meeting over, recording stopped automatically</translation>
    </message>
    <message>
        <source>会议结束了，录音和文字都已保存。</source>
        <translation>The meeting has ended; the recording and its text are saved.</translation>
    </message>
    <message>
        <source>录屏没能开始（%1），这次只录声音。</source>
        <translation>Screen recording could not start (%1). Recording sound only this time.</translation>
    </message>
    <message>
        <source>这台电脑没有可以录的 X11 画面</source>
        <translation>This computer has no X11 display to record</translation>
    </message>
    <message>
        <source>在弹出的窗口里点选要录的窗口或屏幕…</source>
        <translation>Pick the window or screen to record in the window that opened…</translation>
    </message>
    <message>
        <source>没有选择要录的画面，这次只录声音。</source>
        <translation>Nothing was picked to record. Recording sound only this time.</translation>
    </message>
    <message>
        <source>选择录制范围…</source>
        <translation>Choosing what to record…</translation>
    </message>
    <message>
        <source>这次没有录画面，只录声音。</source>
        <translation>No screen this time; recording sound only.</translation>
    </message>
    <message>
        <source>录屏停了：录的窗口或应用可能被关掉了。视频会停在这一刻，声音和文字照常在录。</source>
        <translation>Screen recording stopped: the recorded window or app may have been closed. The video stops here; sound and text keep recording.</translation>
    </message>
    <message>
        <source>录的窗口被挡住了</source>
        <translation>The recorded window is covered</translation>
    </message>
    <message>
        <source>它被别的窗口完全盖住，或被最小化、切到了别的桌面。浏览器这时可能不再画视频，录下来会是白屏。把它露出一角就好。</source>
        <translation>It is completely covered by other windows, minimized or on another desktop. A browser may stop drawing its video then, and the recording turns white. Just let a corner of it show.</translation>
    </message>
    <message>
        <source>听起来又开始讲了。要接着录，点托盘图标里的「继续」，或按 %1。</source>
        <translation>It sounds like someone is speaking again. To record it, click the tray icon and choose “Resume”, or press %1.</translation>
    </message>
    <message numerus="yes">
        <source>已经 %n 分钟没有声音，分享应该结束了。录音和文字都已保存。</source>
        <translation>
            <numerusform>There’s been no sound for %n minute, so the talk seems to be over. The recording and its transcript are saved.</numerusform>
            <numerusform>There’s been no sound for %n minutes, so the talk seems to be over. The recording and its transcript are saved.</numerusform>
        </translation>
    </message>
    <message>
        <source>标记记下了</source>
        <translation>Mark kept</translation>
    </message>
    <message>
        <source>录音还没开始：这个标记会标在录音的开头。</source>
        <translation>The recording has not started yet: the mark goes at its start.</translation>
    </message>
</context>
<context>
    <name>RecordingKind</name>
    <message>
        <source>线上分享</source>
        <translation>Online talk</translation>
    </message>
    <message>
        <source>现场会议</source>
        <translation>In-person meeting</translation>
    </message>
</context>
<context>
    <name>RecordingPage</name>
    <message>
        <source>录制</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>自动校对：录制时每隔几分钟，把识别出的文字交给「使用中」的接口改错别字、补标点，停止录制时基本已经校对完；总结也基于校对后的文字。原始识别结果始终保留。区分说话人：转写完在本机听出有几个人在说话，文字稿里标上「说话人 1、2」，点名字可以改名。自动停止：分享结束、页面没关时不会一直录下去；磁盘快满时也会先停录屏、再自动停止并保存。</source>
        <translation>Clean-up: every few minutes while recording, the recognised text goes to the active provider to fix typos and add punctuation, so it is mostly cleaned up when you stop; summaries use the cleaned-up text. The original recognition is always kept. Telling speakers apart: after transcription, this computer works out how many people spoke and labels them “Speaker 1, 2” in the transcript; click a name to rename it. Auto stop: recording does not run on after a talk ends with the page still open; when the disk is nearly full, screen recording stops first, then recording stops and is saved.</translation>
    </message>
    <message>
        <source>默认识别语言</source>
        <translation>Default Recognition Language</translation>
    </message>
    <message>
        <source>识别语言</source>
        <translation>Recognition Language</translation>
    </message>
    <message>
        <source>安装识别模型</source>
        <translation>Install Speech Model</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>录完自动生成总结</source>
        <translation>Summarise After Recording</translation>
    </message>
    <message>
        <source>自动校对转写稿</source>
        <translation>Clean Up Transcripts Automatically</translation>
    </message>
    <message>
        <source>区分说话人</source>
        <translation>Tell Speakers Apart</translation>
    </message>
    <message>
        <source>长时间没声音自动停止</source>
        <translation>Stop After a Long Silence</translation>
    </message>
    <message>
        <source>总结、报告和问答的语言</source>
        <translation>Language of Summaries, Reports and Answers</translation>
    </message>
    <message>
        <source>总结语言</source>
        <translation>Summary Language</translation>
    </message>
    <message>
        <source>保存位置</source>
        <translation>Saved In</translation>
    </message>
    <message>
        <source>在文件管理器中打开</source>
        <translation>Open in File Manager</translation>
    </message>
    <message>
        <source>不自动停止</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>10 分钟后</source>
        <translation>After 10 Minutes</translation>
    </message>
    <message>
        <source>15 分钟后</source>
        <translation>After 15 Minutes</translation>
    </message>
    <message>
        <source>30 分钟后</source>
        <translation>After 30 Minutes</translation>
    </message>
    <message>
        <source>这台电脑上还没有能识别「%1」的模型：录下的声音会先保存好，等有了模型再转成文字。</source>
        <translation>This computer has no model that recognises %1 yet: recordings are saved first and turned into text once there is one.</translation>
    </message>
    <message>
        <source>「%1」的识别模型还没装上。</source>
        <translation>The speech model for %1 isn’t installed yet.</translation>
    </message>
    <message>
        <source>「%1」的识别模型还没装上：在终端里运行这条命令装上它，装好后回到这里。</source>
        <translation>The speech model for %1 isn’t installed yet: run this command in a terminal to install it, then come back here.</translation>
    </message>
    <message>
        <source>正在安装「%1」的识别模型…</source>
        <translation>Installing the speech model for %1…</translation>
    </message>
    <message>
        <source>没能装上「%1」的识别模型。可以在终端里运行这条命令装上它，装好后回到这里。</source>
        <translation>Couldn’t install the speech model for %1. You can run this command in a terminal to install it, then come back here.</translation>
    </message>
    <message>
        <source>「%1」的识别模型装好了。</source>
        <translation>The speech model for %1 is installed.</translation>
    </message>
</context>
<context>
    <name>RecordingSource</name>
    <message>
        <source>听线上分享</source>
        <translation>Online talk</translation>
    </message>
    <message>
        <source>线上开会</source>
        <translation>Online meeting</translation>
    </message>
    <message>
        <source>线下现场</source>
        <translation>In person</translation>
    </message>
    <message>
        <source>网课、讲座、直播</source>
        <translation>Online classes, lectures, livestreams</translation>
    </message>
    <message>
        <source>我也要发言</source>
        <translation>I’ll speak too</translation>
    </message>
    <message>
        <source>讲座、会议室</source>
        <translation>Lectures, meeting rooms</translation>
    </message>
    <message>
        <source>麦克风</source>
        <comment>captures.mic</comment>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>%1 的声音</source>
        <translation>%1 audio</translation>
    </message>
    <message>
        <source>电脑声音</source>
        <translation>Computer audio</translation>
    </message>
    <message>
        <source>我的麦克风</source>
        <translation>My microphone</translation>
    </message>
</context>
<context>
    <name>RenameDialog</name>
    <message>
        <source>给说话人改名</source>
        <translation>Rename speaker</translation>
    </message>
    <message>
        <source>这条录音里这个人说的每一段都会改；留空就恢复成「说话人 N」。</source>
        <translation>Every paragraph this person speaks in this recording changes; leave it empty to go back to “Speaker N”.</translation>
    </message>
    <message>
        <source>名字，比如 张三 或 主持人</source>
        <translation>A name, such as Alex or Host</translation>
    </message>
    <message>
        <source>名字</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>ReplaceSheet</name>
    <message>
        <source>正确写法</source>
        <translation>correct spelling</translation>
    </message>
    <message>
        <source>以后所有录音都自动这样改，并把「%1」加进词库（可在左侧「词库」里改或删）</source>
        <translation>Fix it this way in every recording from now on, and add “%1” to the vocabulary (change or remove it under “Vocabulary” on the left)</translation>
    </message>
    <message>
        <source>只把「%1」加进词库，以后校对时按它改</source>
        <translation>Only add “%1” to the vocabulary, for proofreading to follow from now on</translation>
    </message>
    <message>
        <source>注意：%1 本身是常用词，以后所有录音里正常说的也会被改掉。只想改这一条录音，就关掉上面的开关。</source>
        <translation>Note: %1 is a common word, so it will also be changed where it is said correctly in every recording. To change only this recording, turn off the switch above.</translation>
    </message>
    <message>
        <source>找到 %1 处（英文不分大小写）</source>
        <translation>%1 found (English ignores case)</translation>
    </message>
    <message>
        <source>没有找到「%1」</source>
        <translation>“%1” not found</translation>
    </message>
</context>
<context>
    <name>ReplaceSheetView</name>
    <message>
        <source>批量替换</source>
        <translation>Replace All</translation>
    </message>
    <message>
        <source>改的是校对后的转写稿、总结、标题和已导出过的网页报告内容；原始识别结果保留不动。</source>
        <translation>This changes the proofread transcript, the summary, the title and any exported web report; the original recognition stays as it is.</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>识别错的写法，几种用顿号隔开：Walfer、Walefer</source>
        <translation>The misheard spellings, several separated by commas: Walfer, Walefer</translation>
    </message>
    <message>
        <source>替换为</source>
        <translation>Replace with</translation>
    </message>
    <message>
        <source>正确写法，如 ChatGPT</source>
        <translation>The correct spelling, such as ChatGPT</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>全部替换</source>
        <translation>Replace All</translation>
    </message>
</context>
<context>
    <name>ReportCardView</name>
    <message>
        <source>整理成报告</source>
        <translation>Make a Report</translation>
    </message>
    <message>
        <source>按讲者的结构分章，方法、数字、案例写全，答疑可以搜索。整理好就显示在这里，也能发给别人。要发的请求比总结多（3 小时的分享大约 20 次）。</source>
        <translation>Chapters follow the speaker’s structure, with the methods, numbers and examples written out and a searchable Q&amp;A. It shows here when it is ready, and you can send it to others. It takes more requests than a summary (about 20 for a 3-hour talk).</translation>
    </message>
    <message>
        <source>整理报告</source>
        <translation>Make Report</translation>
    </message>
</context>
<context>
    <name>ReportError</name>
    <message>
        <source>模型没有按要求的格式返回提纲，请重试一次，或在设置里换一个模型。</source>
        <translation>The model didn’t return the outline in the required format. Try again, or choose another model in Settings.</translation>
    </message>
</context>
<context>
    <name>ReportStatusView</name>
    <message>
        <source>正在整理报告</source>
        <translation>Making the report</translation>
    </message>
</context>
<context>
    <name>ReportWebView</name>
    <message>
        <source>网页报告</source>
        <translation>Web report</translation>
    </message>
</context>
<context>
    <name>Review</name>
    <message>
        <source>我的标记</source>
        <translation>My marks</translation>
    </message>
    <message numerus="yes">
        <source>%n 个标记</source>
        <translation>
            <numerusform>%n mark</numerusform>
            <numerusform>%n marks</numerusform>
        </translation>
    </message>
    <message>
        <source>幻灯片 %1</source>
        <translation>Slide %1</translation>
    </message>
</context>
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ScreenMode</name>
    <message>
        <source>画面</source>
        <translation>Screen</translation>
    </message>
</context>
<context>
    <name>ScreenPicker</name>
    <message>
        <source>桌面的屏幕录制接口（xdg-desktop-portal）没有回应</source>
        <translation>the desktop’s screen recording portal (xdg-desktop-portal) does not answer</translation>
    </message>
</context>
<context>
    <name>ScreenPickerWindow</name>
    <message>
        <source>选择要录的画面</source>
        <translation>Choose What to Record</translation>
    </message>
    <message>
        <source>屏幕</source>
        <translation>Screens</translation>
    </message>
    <message>
        <source>窗口</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ScrubStrip</name>
    <message>
        <source>播放进度</source>
        <translation>Playback position</translation>
    </message>
</context>
<context>
    <name>SearchModelCard</name>
    <message>
        <source>让查找更准：下载查找模型（约 640 MB）</source>
        <translation>Find more precisely: download the search model (about 640 MB)</translation>
    </message>
    <message>
        <source>按意思找原话：换个说法问、用中文问英文录音也能找到。在这台电脑上运行，录音内容不会发出去。不下载也能用，只按字词找。</source>
        <translation>Finds passages by meaning: they are found when you put it another way, or ask in Chinese about English recordings. It runs on this computer and your recordings never leave it. Without it, search goes by words only.</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>继续下载</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
</context>
<context>
    <name>SearchModelCardView</name>
    <message>
        <source>%1查找模型（约 640 MB）</source>
        <translation>%1 the Search Model (about 640 MB)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>正在检查下载的文件…</source>
        <translation>Checking the downloaded file…</translation>
    </message>
</context>
<context>
    <name>SearchModelSection</name>
    <message>
        <source>查找模型</source>
        <translation>Search Model</translation>
    </message>
    <message>
        <source>「问所有录音」用它按意思找原话：换个说法问、用中文问英文录音也能找到。在这台电脑上运行，录音内容不会发出去。下载约 640 MB；不下载也能用，只按字词找。</source>
        <translation>“Ask All Recordings” uses it to find passages by meaning: rephrased questions, or questions in Chinese about English recordings, still find them. It runs on this computer, and your recordings are never sent anywhere. About 640 MB to download; without it, search still works, by words only.</translation>
    </message>
    <message>
        <source>删除查找模型？</source>
        <translation>Delete the search model?</translation>
    </message>
    <message>
        <source>会腾出约 640 MB 空间。「问所有录音」会改回只按字词找。</source>
        <translation>This frees about 640 MB. “Ask All Recordings” goes back to searching by words only.</translation>
    </message>
    <message>
        <source>下载（约 640 MB）</source>
        <translation>Download (about 640 MB)</translation>
    </message>
</context>
<context>
    <name>SentenceText</name>
    <message>
        <source>回车从光标所在的那一句播放</source>
        <translation>Return plays from the sentence at the cursor</translation>
    </message>
</context>
<context>
    <name>SeriesMenu</name>
    <message>
        <source>系列：%1</source>
        <translation>Series: %1</translation>
    </message>
    <message>
        <source>加入系列</source>
        <translation>Add to Series</translation>
    </message>
    <message>
        <source>比如一门课的名字、一个系列分享或每周例会。同一个系列的录音会放在一起，可以写整个系列的总结、跨场次提问。</source>
        <translation>For example a course, a talk series or a weekly meeting. Recordings in one series are kept together, and you can summarize the whole series and ask across its recordings.</translation>
    </message>
    <message>
        <source>系列名称</source>
        <translation>Series name</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>新建系列</source>
        <translation>New Series</translation>
    </message>
</context>
<context>
    <name>SeriesPane</name>
    <message>
        <source>重命名…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>系列</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>这个系列里还没有录音。在左边的录音上右键，选「加入系列」。</source>
        <translation>No recordings in this series yet. Right-click a recording on the left and choose “Add to Series”.</translation>
    </message>
    <message>
        <source>移出系列</source>
        <translation>Remove from Series</translation>
    </message>
    <message>
        <source>正在生成…</source>
        <translation>Generating…</translation>
    </message>
    <message>
        <source>先给它们生成总结</source>
        <translation>Summarize Them First</translation>
    </message>
    <message>
        <source>重新生成</source>
        <translation>Regenerate</translation>
    </message>
    <message>
        <source>生成系列总结</source>
        <translation>Write Series Summary</translation>
    </message>
    <message>
        <source>把这个系列每一场的总结合起来，写一份总览：每场讲了什么、贯穿始终的观点、方法汇总、前后说法的变化。</source>
        <translation>Combine every recording’s summary into one overview: what each covered, recurring ideas, methods, and how views changed.</translation>
    </message>
    <message>
        <source>问整个系列：比如「哪几场讲过冷启动？各自怎么说的？」</source>
        <translation>Ask the whole series: e.g. “Which recordings covered cold start, and what did each say?”</translation>
    </message>
    <message>
        <source>提问</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>根据这个系列所有录音的转写稿回答；点答案里的「第N场 时间」会打开那一场，从那里播放并显示原话。</source>
        <translation>Answered from the transcripts of every recording in the series; click “Recording N time” in an answer to open that recording there.</translation>
    </message>
    <message>
        <source>清空问答记录</source>
        <translation>Clear Questions</translation>
    </message>
    <message numerus="yes">
        <source>%n 场还没有总结，系列总结会缺这几场。</source>
        <translation>
            <numerusform>%n recording has no summary; the series summary will leave it out.</numerusform>
            <numerusform>%n recordings have no summary; the series summary will leave them out.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SeriesPaneModel</name>
    <message>
        <source>录音</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>系列总结</source>
        <translation>Series Summary</translation>
    </message>
    <message>
        <source>跨场次问答</source>
        <translation>Questions Across Recordings</translation>
    </message>
    <message>
        <source>共 %1</source>
        <translation>%1 in total</translation>
    </message>
    <message>
        <source>最近一场 %1</source>
        <translation>Latest %1</translation>
    </message>
    <message>
        <source>还没有总结</source>
        <translation>No summary yet</translation>
    </message>
    <message>
        <source>重命名系列</source>
        <translation>Rename Series</translation>
    </message>
    <message>
        <source>已经有叫「%1」的系列了，要合并吗？</source>
        <translation>A series named “%1” already exists. Merge them?</translation>
    </message>
    <message>
        <source>「%1」的录音会并入「%2」，两边的系列总结和问答记录也会合在一起。</source>
        <translation>The recordings of “%1” will join “%2”, and their series summaries and questions will be combined.</translation>
    </message>
    <message>
        <source>合并</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>清空这个系列的问答记录？</source>
        <translation>Clear this series’ questions?</translation>
    </message>
    <message>
        <source>清空后不能恢复。</source>
        <translation>This cannot be undone.</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message numerus="yes">
        <source>%n 场</source>
        <translation>
            <numerusform>%n recording</numerusform>
            <numerusform>%n recordings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SeriesText</name>
    <message>
        <source>第%1场 %2</source>
        <translation>Recording %1 %2</translation>
    </message>
</context>
<context>
    <name>SessionGroups</name>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>昨天</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>本周</source>
        <translation>This Week</translation>
    </message>
    <message>
        <source>更早</source>
        <translation>Earlier</translation>
    </message>
</context>
<context>
    <name>SessionHead</name>
    <message numerus="yes">
        <source>%n 张幻灯片</source>
        <translation>
            <numerusform>%n slide</numerusform>
            <numerusform>%n slides</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个标记</source>
        <translation>
            <numerusform>%n mark</numerusform>
            <numerusform>%n marks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SessionHeadView</name>
    <message>
        <source>把这条录音放进一门课或一个系列，方便写整个系列的总结、跨场次提问</source>
        <translation>Put this recording into a course or series, to summarise the whole series and ask across its sessions</translation>
    </message>
    <message>
        <source>放进系列</source>
        <translation>Add to Series</translation>
    </message>
    <message>
        <source>新建系列…</source>
        <translation>New Series…</translation>
    </message>
    <message>
        <source>移出系列</source>
        <translation>Remove from Series</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>点击修改标题</source>
        <translation>Click to change the title</translation>
    </message>
</context>
<context>
    <name>SessionPane</name>
    <message>
        <source>在本机把整段录音按这种语言转写一遍：录音说的若是别的语言，文字会不准</source>
        <translation>Transcribe the whole recording on this computer in this language; if it speaks another language, the text will be poor</translation>
    </message>
    <message>
        <source>总结重新生成过，这份报告还是按旧总结整理的</source>
        <translation>The summary was written again; this report still follows the old one</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>把这条录音移到回收站，需要时还能从回收站找回</source>
        <translation>Moves this recording to the Trash; you can get it back from there</translation>
    </message>
    <message>
        <source>保留并整理</source>
        <translation>Keep and Process</translation>
    </message>
    <message>
        <source>留下这条录音，接着区分说话人、生成总结</source>
        <translation>Keep this recording, then tell the speakers apart and write the summary</translation>
    </message>
    <message>
        <source>不用</source>
        <translation>No</translation>
    </message>
    <message>
        <source>在本机把整段录音按这种语言重新转写一遍；原来的转写稿另存一份，可以在 ⋯ 菜单里恢复</source>
        <translation>Transcribes the whole recording again on this computer in that language; the old transcript is kept and can be restored from the ⋯ menu</translation>
    </message>
    <message>
        <source>转成文字</source>
        <translation>Transcribe</translation>
    </message>
    <message>
        <source>用这台电脑把整段录音转成文字（第一次要联网下载语音识别模型），转完接着生成总结</source>
        <translation>Transcribes the whole recording on this computer (the first time, the speech recognition model is downloaded), then writes the summary</translation>
    </message>
    <message>
        <source>从录音重新转写</source>
        <translation>Transcribe Again from the Recording</translation>
    </message>
    <message>
        <source>用这台电脑把整段录音重新转写一遍；原来的转写稿和校对稿另存一份。转写完可以重新校对、重新生成总结</source>
        <translation>Transcribes the whole recording again on this computer; the old transcript and proofread text are kept. Afterwards you can proofread and summarise again</translation>
    </message>
    <message>
        <source>重新校对这几段</source>
        <translation>Proofread These Again</translation>
    </message>
    <message>
        <source>只把没校对的段落交给 AI 再校对一次；总结不会自动重写，需要时在总结页重新生成</source>
        <translation>Sends only the paragraphs left unproofread to the AI again; the summary is not rewritten by itself, regenerate it on the summary tab when needed</translation>
    </message>
    <message>
        <source>这一条没找到对应的原话：可能是 AI 从好几处归纳出来的</source>
        <translation>No passage was found for this point: the AI may have drawn it from several places</translation>
    </message>
    <message>
        <source>报告</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>总结</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>文字稿</source>
        <translation>Transcript</translation>
    </message>
    <message>
        <source>幻灯片 %1</source>
        <translation>Slides %1</translation>
    </message>
    <message>
        <source>幻灯片</source>
        <translation>Slides</translation>
    </message>
    <message>
        <source>问答</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>没能保存大纲</source>
        <translation>Couldn’t Save the Outline</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>重新转写会换上一份新稿子。这些修改跟现在的稿子一起另存，在 ⋯ 菜单里点「恢复原来的转写稿」能一起换回来；最早那份稿子不再保留。</source>
        <translation>Transcribing again replaces the transcript. These edits are kept aside with the current transcript, and “Restore the earlier transcript” in the ⋯ menu brings them back together; the first transcript is no longer kept.</translation>
    </message>
    <message>
        <source>重新转写会换上一份新稿子。这些修改跟原来的稿子一起另存，在 ⋯ 菜单里点「恢复原来的转写稿」能一起换回来。</source>
        <translation>Transcribing again replaces the transcript. These edits are kept aside with the earlier transcript; &quot;Restore the earlier transcript&quot; in the ⋯ menu brings both back.</translation>
    </message>
    <message numerus="yes">
        <source>这条录音的转写稿你手动改过 %n 段</source>
        <translation>
            <numerusform>You edited %n paragraph of this transcript by hand</numerusform>
            <numerusform>You edited %n paragraphs of this transcript by hand</numerusform>
        </translation>
    </message>
    <message>
        <source>重新转写</source>
        <translation>Transcribe again</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>声音设备不见了，播放停在了这里。再按播放，会用现在能用的声音设备接着放。</source>
        <translation>The sound device went away, so playback stopped here. Press play to go on with the sound device available now.</translation>
    </message>
    <message>
        <source>接着播放</source>
        <translation>Resume Playing</translation>
    </message>
</context>
<context>
    <name>SessionReport</name>
    <message>
        <source>报告：</source>
        <translation>Report: </translation>
    </message>
    <message>
        <source>网页报告没有整理成：</source>
        <translation>The web report was not made: </translation>
    </message>
    <message numerus="yes">
        <source>网页报告里改正了 %n 处转写错的词</source>
        <translation>
            <numerusform>The web report corrected %n misheard word</numerusform>
            <numerusform>The web report corrected %n misheard words</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SessionStoreError</name>
    <message>
        <source>找不到这条录音。</source>
        <translation>This recording can’t be found.</translation>
    </message>
    <message>
        <source>没能新建录音文件夹：%1</source>
        <translation>Couldn’t create the recording’s folder: %1</translation>
    </message>
    <message>
        <source>录音信息没能保存：%1</source>
        <translation>Couldn’t save the recording’s details: %1</translation>
    </message>
    <message>
        <source>没能把录音移到回收站：%1</source>
        <translation>Couldn’t move the recording to the Trash: %1</translation>
    </message>
</context>
<context>
    <name>SettingsPane</name>
    <message>
        <source>通用</source>
        <translation>General</translation>
    </message>
    <message>
        <source>录制</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>AI 接口</source>
        <translation>AI Providers</translation>
    </message>
    <message>
        <source>模板</source>
        <comment>settings.tab.templates</comment>
        <translation>Templates</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>ShareCenter</name>
    <message>
        <source>分享网站的地址不能用：要以 https:// 开头。</source>
        <translation>The share site&apos;s address can&apos;t be used: it must start with https://.</translation>
    </message>
    <message>
        <source>连不上 </source>
        <translation>Can&apos;t reach </translation>
    </message>
    <message>
        <source>。检查网络后再试。</source>
        <translation>. Check the network and try again.</translation>
    </message>
    <message>
        <source>网站返回了错误（</source>
        <translation>The site returned an error (</translation>
    </message>
    <message>
        <source>）。稍后再试。</source>
        <translation>). Try again later.</translation>
    </message>
    <message>
        <source>分享没有成功</source>
        <translation>Sharing didn&apos;t work</translation>
    </message>
    <message>
        <source>报告会上传到 </source>
        <translation>The report will be uploaded to </translation>
    </message>
    <message>
        <source>，拿到链接的人都能打开看。上传的是整理好的报告（里面会引用一些原话和说话人名字）；录音、完整转写稿和你的标记不上传。搜索引擎不会收录这些页面，随时可以在菜单里停止分享。</source>
        <translation>, and anyone with the link can open it. What&apos;s uploaded is the finished report (which quotes some of what was said and speaker names); the recording, full transcript and your marks are not uploaded. Search engines won&apos;t index these pages, and you can stop sharing from the menu at any time.</translation>
    </message>
    <message>
        <source>只分享你有权公开的内容：你自己的分享，或所有人都同意公开的会议。付费课程、别人的作品，要先取得对方同意；内容由分享的人负责。</source>
        <translation>Only share what you have the right to publish: your own talks, or meetings everyone agreed to make public. Paid courses and other people&apos;s work need their permission first; the person sharing is responsible for the content.</translation>
    </message>
    <message>
        <source>在线分享网页报告？</source>
        <translation>Share the web report online?</translation>
    </message>
    <message>
        <source>正在整理报告…</source>
        <translation>Preparing the report…</translation>
    </message>
    <message>
        <source>现在没法整理报告：这条录音还有别的整理在进行，等它做完再试。</source>
        <translation>Can&apos;t prepare the report now: another job is running for this recording. Try again when it&apos;s done.</translation>
    </message>
    <message>
        <source>报告没有整理成，没法分享。</source>
        <translation>The report couldn&apos;t be prepared, so it can&apos;t be shared.</translation>
    </message>
    <message>
        <source>正在上传…</source>
        <translation>Uploading…</translation>
    </message>
    <message>
        <source>粘贴发给想看的人就行。之后本机的报告改了，在线报告会自动跟着更新，链接不变。</source>
        <translation>Just paste it to whoever you want to see it. If the report on this computer changes later, the online report updates itself and the link stays the same.</translation>
    </message>
    <message>
        <source>链接已复制</source>
        <translation>Link copied</translation>
    </message>
    <message>
        <source>正在更新在线报告…</source>
        <translation>Updating the online report…</translation>
    </message>
    <message>
        <source>这个链接已经不在了（可能被下架）。需要的话重新分享一次。</source>
        <translation>This link no longer exists (it may have been taken down). Share again if you need to.</translation>
    </message>
    <message>
        <source>停止分享在线报告？</source>
        <translation>Stop sharing the online report?</translation>
    </message>
    <message>
        <source>在线报告会被删掉，发出去的链接打开后会显示“已不再分享”。本机的网页报告不受影响。</source>
        <translation>The online report will be deleted; links already sent will show “no longer shared”. The web report on this computer is not affected.</translation>
    </message>
    <message>
        <source>正在停止分享…</source>
        <translation>Stopping sharing…</translation>
    </message>
    <message>
        <source>分享</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>停止分享</source>
        <translation>Stop sharing</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>在浏览器中打开</source>
        <translation>Open in browser</translation>
    </message>
</context>
<context>
    <name>ShareError</name>
    <message>
        <source>这个链接已经不在了。</source>
        <translation>This link no longer exists.</translation>
    </message>
</context>
<context>
    <name>ShareMenu</name>
    <message>
        <source>复制转写稿</source>
        <translation>Copy transcript</translation>
    </message>
    <message>
        <source>复制幻灯片文字</source>
        <translation>Copy slide text</translation>
    </message>
    <message>
        <source>复制问答</source>
        <translation>Copy questions and answers</translation>
    </message>
    <message>
        <source>复制总结（附在线报告链接）</source>
        <translation>Copy summary (with online report link)</translation>
    </message>
    <message>
        <source>复制总结</source>
        <translation>Copy summary</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制为 Markdown（时间能点回 Orlatch）</source>
        <translation>Copy as Markdown (times link back to Orlatch)</translation>
    </message>
    <message>
        <source>本地文件</source>
        <translation>Files on this computer</translation>
    </message>
    <message>
        <source>打开网页报告（本地）</source>
        <translation>Open web report (local)</translation>
    </message>
    <message>
        <source>整理网页报告</source>
        <translation>Build web report</translation>
    </message>
    <message>
        <source>在文件管理器中显示报告</source>
        <translation>Show report in file manager</translation>
    </message>
    <message>
        <source>Markdown（总结 + 转写稿）…</source>
        <translation>Markdown (summary + transcript)…</translation>
    </message>
    <message>
        <source>纯文本 TXT（转写稿）…</source>
        <translation>Plain text TXT (transcript)…</translation>
    </message>
    <message>
        <source>字幕 SRT（对齐录屏）…</source>
        <translation>Subtitles SRT (aligned with the screen video)…</translation>
    </message>
    <message>
        <source>字幕 SRT…</source>
        <translation>Subtitles SRT…</translation>
    </message>
    <message>
        <source>字幕 VTT（对齐录屏）…</source>
        <translation>Subtitles VTT (aligned with the screen video)…</translation>
    </message>
    <message>
        <source>字幕 VTT（网页播放器用）…</source>
        <translation>Subtitles VTT (for web players)…</translation>
    </message>
    <message>
        <source>带译文（%1）</source>
        <translation>With translation (%1)</translation>
    </message>
    <message>
        <source>双语 TXT（原文 + 译文）…</source>
        <translation>Bilingual TXT (original + translation)…</translation>
    </message>
    <message>
        <source>只要译文 TXT…</source>
        <translation>Translation only TXT…</translation>
    </message>
    <message>
        <source>双语字幕 SRT…</source>
        <translation>Bilingual subtitles SRT…</translation>
    </message>
    <message>
        <source>双语字幕 VTT…</source>
        <translation>Bilingual subtitles VTT…</translation>
    </message>
    <message>
        <source>在线分享</source>
        <translation>Share online</translation>
    </message>
    <message>
        <source>分享网页报告（在线）</source>
        <translation>Share web report (online)</translation>
    </message>
    <message>
        <source>整理并分享网页报告（在线）</source>
        <translation>Build and share web report (online)</translation>
    </message>
    <message>
        <source>还没有人打开过</source>
        <translation>Nobody has opened it yet</translation>
    </message>
    <message>
        <source>复制在线报告链接</source>
        <translation>Copy online report link</translation>
    </message>
    <message>
        <source>在浏览器中打开在线报告</source>
        <translation>Open online report in browser</translation>
    </message>
    <message>
        <source>更新在线报告（上次没同步上）</source>
        <translation>Update online report (last sync failed)</translation>
    </message>
    <message>
        <source> 总结和转写稿.md</source>
        <translation> summary and transcript.md</translation>
    </message>
    <message>
        <source>导出整场：总结、标记、幻灯片文字和完整转写稿</source>
        <translation>Export everything: summary, marks, slide text and the whole transcript</translation>
    </message>
    <message>
        <source> 转写稿.txt</source>
        <translation> transcript.txt</translation>
    </message>
    <message>
        <source> 译文.txt</source>
        <translation> translation.txt</translation>
    </message>
    <message>
        <source> 双语转写稿.txt</source>
        <translation> bilingual transcript.txt</translation>
    </message>
    <message>
        <source>只导出转写稿：每段前面是时间，有多人说话时带上名字</source>
        <translation>Only the transcript: each paragraph starts with its time, with names when several people speak</translation>
    </message>
    <message>
        <source>视频旁边已经自动放了一份同名字幕，这里可以另存一份到别处</source>
        <translation>A subtitle file of the same name is already beside the video; here you can save another copy elsewhere</translation>
    </message>
    <message>
        <source> 双语</source>
        <translation> bilingual</translation>
    </message>
    <message>
        <source> 我的标记.md</source>
        <translation> my marks.md</translation>
    </message>
    <message>
        <source>只导出标记的地方：每个标记的时间、笔记、前后原话和当时的幻灯片</source>
        <translation>Only the marked moments: each mark&apos;s time, note, the words around it and the slide on screen</translation>
    </message>
    <message>
        <source>没能保存文件</source>
        <translation>Couldn’t Save the File</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message numerus="yes">
        <source>只导出我的标记（%n 个）…</source>
        <translation>
            <numerusform>Only my mark (%n)…</numerusform>
            <numerusform>Only my marks (%n)…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已被打开 %n 次</source>
        <translation>
            <numerusform>Opened once</numerusform>
            <numerusform>Opened %n times</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ShortcutRecorder</name>
    <message>
        <source>请按下新的快捷键…</source>
        <translation>Press keys…</translation>
    </message>
    <message>
        <source>点击后按下新的组合键，需包含 %1 或 %2；按 Esc 取消</source>
        <translation>Click, then press the new combination with %1 or %2; Esc cancels</translation>
    </message>
    <message>
        <source>开始 / 停止录制的快捷键</source>
        <translation>Start / Stop Recording Shortcut</translation>
    </message>
    <message>
        <source>标记重点的快捷键（录制中）</source>
        <translation>Mark Shortcut (While Recording)</translation>
    </message>
    <message>
        <source>暂停 / 继续的快捷键（录制中）</source>
        <translation>Pause / Resume Shortcut (While Recording)</translation>
    </message>
    <message>
        <source>需要同时按住 %1 或 %2</source>
        <translation>Hold %1 or %2 as well</translation>
    </message>
    <message>
        <source>%1 无法使用（可能被系统、别的软件或另一个快捷键占用），换一个吧</source>
        <translation>%1 is taken elsewhere; try another</translation>
    </message>
</context>
<context>
    <name>ShortcutRecorderView</name>
    <message>
        <source>%1：恢复默认</source>
        <translation>%1: Reset</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Reset</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>左右方向键收起、展开</source>
        <translation>Left and Right collapse and expand it</translation>
    </message>
    <message>
        <source>录音和系列</source>
        <translation>Recordings and Series</translation>
    </message>
    <message>
        <source>搜索结果</source>
        <translation>Search Results</translation>
    </message>
    <message>
        <source>搜索录音和内容</source>
        <translation>Search recordings and content</translation>
    </message>
    <message>
        <source>问所有录音</source>
        <translation>Ask All Recordings</translation>
    </message>
    <message>
        <source>系列</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>还没有录音。
录完的会出现在这里。</source>
        <translation>No recordings yet.
Finished ones appear here.</translation>
    </message>
    <message>
        <source>词库</source>
        <translation>Vocabulary</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>新建系列…</source>
        <translation>New Series…</translation>
    </message>
    <message>
        <source>移出系列</source>
        <translation>Remove from Series</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>移到回收站…</source>
        <translation>Move to Trash…</translation>
    </message>
    <message>
        <source>清空搜索</source>
        <translation>Clear Search</translation>
    </message>
</context>
<context>
    <name>SidebarModel</name>
    <message>
        <source>· 未完成</source>
        <translation>· Unfinished</translation>
    </message>
    <message>
        <source>· 待确认</source>
        <translation>· To confirm</translation>
    </message>
    <message>
        <source>· 待转文字</source>
        <translation>· Needs transcript</translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>找到 %1 条</source>
        <translation>%1 found</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>录制中</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>· 总结失败</source>
        <translation>· Summary failed</translation>
    </message>
    <message>
        <source>· 校对失败</source>
        <translation>· Proofreading failed</translation>
    </message>
    <message>
        <source>· 重新转写失败</source>
        <translation>· Transcribing again failed</translation>
    </message>
</context>
<context>
    <name>SlideGallery</name>
    <message>
        <source>%1 张中的第 %2 张 · %3</source>
        <translation>%2 of %1 · %3</translation>
    </message>
    <message>
        <source>讲这张时说的：「%1」</source>
        <translation>Said during this slide: “%1”</translation>
    </message>
    <message>
        <source>图上的字：%1</source>
        <translation>Text on the slide: %1</translation>
    </message>
</context>
<context>
    <name>SlideGalleryView</name>
    <message>
        <source>幻灯片</source>
        <translation>Slides</translation>
    </message>
    <message>
        <source>复制这张图</source>
        <translation>Copy this picture</translation>
    </message>
    <message>
        <source>在文字稿中查看</source>
        <translation>Show in transcript</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>删除这张：重复的、或截到了不想留的内容；以后的总结和问答不再参考它</source>
        <translation>Delete this one: a duplicate, or something you don&apos;t want to keep; summaries and answers won&apos;t use it any more</translation>
    </message>
    <message>
        <source>关闭（Esc）</source>
        <translation>Close (Esc)</translation>
    </message>
    <message>
        <source>上一张</source>
        <translation>Previous slide</translation>
    </message>
    <message>
        <source>下一张</source>
        <translation>Next slide</translation>
    </message>
    <message>
        <source>从这里播放</source>
        <translation>Play from here</translation>
    </message>
</context>
<context>
    <name>SlideJobs</name>
    <message>
        <source>视频四周没有需要去掉的黑边。</source>
        <translation>There are no black bars to remove around the video.</translation>
    </message>
    <message>
        <source>正在去掉视频上的黑边（录制时窗口变了形状，比如中途切到了全屏）…</source>
        <translation>Removing the black bars from the video (the window changed shape while recording, for example when it went full screen)…</translation>
    </message>
    <message>
        <source>去黑边没有成功：%1。原来的视频没有动。</source>
        <translation>Removing the black bars failed: %1. The original video is untouched.</translation>
    </message>
</context>
<context>
    <name>SlideThumb</name>
    <message>
        <source>点开看大图</source>
        <translation>Click to see it large</translation>
    </message>
</context>
<context>
    <name>SlidesDelegate</name>
    <message>
        <source>%1 的幻灯片</source>
        <translation>Slide at %1</translation>
    </message>
</context>
<context>
    <name>SlidesTab</name>
    <message>
        <source>正在从视频里找幻灯片…%1%</source>
        <translation>Finding slides in the video… %1%</translation>
    </message>
</context>
<context>
    <name>SlidesTabView</name>
    <message>
        <source>画面换了并停稳的地方各截一张，文字在这台电脑上识别。总结、问答和 AI 校对都会参考这些文字。点图看大图，重复的可以删掉。</source>
        <translation>One picture wherever the screen changed and settled; the text is read on this computer. Summaries, answers and AI proofreading use this text. Click a picture to see it large; delete duplicates.</translation>
    </message>
    <message>
        <source>重新从视频提取</source>
        <translation>Extract from video again</translation>
    </message>
    <message>
        <source>删掉现在这些，从视频里重新找一遍（删过的也会回来）</source>
        <translation>Deletes these and finds them in the video again (deleted ones come back too)</translation>
    </message>
    <message>
        <source>这条录音还没有幻灯片截图。可以从录屏视频里找出每一页幻灯片，并识别上面的字（在这台电脑上完成，两小时的视频大约一分钟）。</source>
        <translation>This recording has no slide pictures yet. Orlatch can find each slide in the screen video and read its text (on this computer; about a minute for a two-hour video).</translation>
    </message>
    <message>
        <source>这条录音没有录屏，没有幻灯片。</source>
        <translation>This recording has no screen video, so no slides.</translation>
    </message>
    <message>
        <source>从视频里提取幻灯片</source>
        <translation>Extract slides from video</translation>
    </message>
    <message>
        <source>点开看大图</source>
        <translation>Click to see it large</translation>
    </message>
    <message>
        <source>从这里播放</source>
        <translation>Play from here</translation>
    </message>
    <message>
        <source>复制文字</source>
        <translation>Copy text</translation>
    </message>
    <message>
        <source>删除这张</source>
        <translation>Delete this one</translation>
    </message>
</context>
<context>
    <name>SoundCheckPanel</name>
    <message>
        <source>没法试听：%1</source>
        <translation>Can’t check sound: %1</translation>
    </message>
    <message>
        <source>剩 %1，够录 10 小时以上</source>
        <translation>%1 free, over 10 hours of recording</translation>
    </message>
    <message>
        <source>剩 %1，约可录 %2 小时</source>
        <translation>%1 free, about %2 hours of recording</translation>
    </message>
    <message>
        <source>空间只够录约 %1 小时，长讲座建议先清理</source>
        <translation>Room for only about %1 hours; free up space before a long talk</translation>
    </message>
    <message>
        <source>空间只剩 %1，可能录不完</source>
        <translation>Only %1 free; the recording may not fit</translation>
    </message>
    <message>
        <source>空间不到 3 GB，这次只能录声音，录不了画面</source>
        <translation>Under 3 GB free: sound only this time, no screen</translation>
    </message>
    <message>
        <source>电脑声音</source>
        <translation>Computer sound</translation>
    </message>
    <message>
        <source>%1 的声音</source>
        <translation>%1’s sound</translation>
    </message>
    <message>
        <source>麦克风</source>
        <comment>record.option.mic</comment>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>麦克风没收到声音，看看是不是选错了设备</source>
        <translation>The microphone hears nothing; check the chosen device</translation>
    </message>
    <message>
        <source>%1 现在没在放声音，开会或播放后这里会跳</source>
        <translation>%1 isn’t playing sound; this moves once a meeting or playback starts</translation>
    </message>
    <message>
        <source>电脑现在没在放声音，开会或播放后这里会跳</source>
        <translation>The computer isn’t playing sound; this moves once a meeting or playback starts</translation>
    </message>
    <message>
        <source>%1 还没打开，打开后这里会跳</source>
        <translation>%1 isn’t open yet; this moves once it is</translation>
    </message>
    <message>
        <source>声音太大，录下来可能会破音，离麦克风远一点</source>
        <translation>Too loud, it may distort; move away from the microphone</translation>
    </message>
    <message>
        <source>还没听到过这台电脑放出的声音。放点声音，这里就会跳</source>
        <translation>No sound from this computer heard yet. Play something and this will move</translation>
    </message>
    <message>
        <source>没有找到可用的麦克风，接好后这里会跳</source>
        <translation>No usable microphone found; this moves once one is connected</translation>
    </message>
</context>
<context>
    <name>SoundCheckPanelView</name>
    <message>
        <source>试听已停：3 分钟没有操作</source>
        <translation>Sound check stopped: no activity for 3 minutes</translation>
    </message>
    <message>
        <source>继续试听</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>试听中，还没开始录</source>
        <translation>Checking sound, not recording yet</translation>
    </message>
    <message>
        <source>只看声音有没有进来，不会存下来。离开这一页、切到别的 App 或开始录制时就停</source>
        <translation>Only shows whether sound arrives; nothing is kept. Stops when you leave this page, switch apps or start recording</translation>
    </message>
    <message>
        <source>按录屏最占空间的时候估算：停止后合成视频时，会临时多占一份视频的空间</source>
        <translation>Estimated for screen recording at its largest: merging the video after stopping briefly needs a second copy</translation>
    </message>
    <message>
        <source>麦克风</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>没戴耳机时，对方的声音会被麦克风再录一遍，戴耳机效果更好</source>
        <translation>Without headphones the microphone records the other side again; headphones work better</translation>
    </message>
</context>
<context>
    <name>SourceCard</name>
    <message>
        <source>原话 · %1</source>
        <translation>Said · %1</translation>
    </message>
</context>
<context>
    <name>SourceCardView</name>
    <message>
        <source>再听一遍</source>
        <translation>Listen Again</translation>
    </message>
    <message>
        <source>在转写稿中查看</source>
        <translation>Show in Transcript</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>没有转写稿。</source>
        <translation>No transcript.</translation>
    </message>
</context>
<context>
    <name>SourceLine</name>
    <message>
        <source>看这一条对应的原话</source>
        <translation>See the original words for this line</translation>
    </message>
</context>
<context>
    <name>SpeakerTagView</name>
    <message>
        <source>按声音认出是「%1」</source>
        <translation>Recognised by voice as “%1”</translation>
    </message>
    <message>
        <source>不是%1</source>
        <translation>Not %1</translation>
    </message>
    <message>
        <source>改名…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>和另一个人合并</source>
        <translation>Merge with another person</translation>
    </message>
    <message>
        <source>这一段其实是</source>
        <translation>This paragraph is really</translation>
    </message>
    <message>
        <source>另一个人</source>
        <translation>Someone else</translation>
    </message>
</context>
<context>
    <name>SpeechError</name>
    <message>
        <source>语音识别模型没有安装：请先安装 Debian 软件包 %1。</source>
        <translation>The speech model isn’t installed. Install the Debian package %1 first.</translation>
    </message>
    <message>
        <source>这台电脑没有「%1」的离线语音识别模型。</source>
        <translation>This computer has no on-device speech model for “%1”.</translation>
    </message>
    <message>
        <source>保留的语音识别语言已达上限（%1 种）。</source>
        <translation>The kept speech languages are at their limit (%1).</translation>
    </message>
    <message>
        <source>语音识别模型无法载入：%1</source>
        <translation>The speech model couldn’t be loaded: %1</translation>
    </message>
    <message>
        <source>语音识别出错：%1</source>
        <translation>Speech recognition failed: %1</translation>
    </message>
</context>
<context>
    <name>SpeechLanguageOptions</name>
    <message>
        <source>以下语言在这台电脑上还没有识别模型</source>
        <translation>No speech model on this computer yet for the languages below</translation>
    </message>
</context>
<context>
    <name>SpeechLanguages</name>
    <message>
        <source>普通话（简体）</source>
        <translation>Mandarin (Simplified)</translation>
    </message>
    <message>
        <source>国语（繁体）</source>
        <translation>Mandarin (Traditional)</translation>
    </message>
    <message>
        <source>粤语（香港）</source>
        <translation>Cantonese (Hong Kong)</translation>
    </message>
    <message>
        <source>粤语（中国大陆）</source>
        <translation>Cantonese (Mainland China)</translation>
    </message>
    <message>
        <source>以下语言转出的文字不带标点，AI 校对时补上</source>
        <translation>These languages are transcribed without punctuation; AI cleanup adds it.</translation>
    </message>
</context>
<context>
    <name>SpeechModelRow</name>
    <message>
        <source>语音识别模型</source>
        <translation>Speech Recognition Model</translation>
    </message>
    <message>
        <source>已安装</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>安装</source>
        <translation>Install</translation>
    </message>
</context>
<context>
    <name>SpeedMenu</name>
    <message>
        <source>打开菜单</source>
        <translation>Opens a menu</translation>
    </message>
    <message>
        <source>跳过没人说话的地方</source>
        <translation>Skip where nobody speaks</translation>
    </message>
</context>
<context>
    <name>SpotlightBubble</name>
    <message>
        <source>知道了</source>
        <translation>Got It</translation>
    </message>
</context>
<context>
    <name>SummaryControls</name>
    <message>
        <source>按设置</source>
        <translation>As in Settings</translation>
    </message>
    <message>
        <source>由 %1 生成</source>
        <translation>Written by %1</translation>
    </message>
    <message>
        <source>这条录音的总结、网页报告和问答写成哪种语言；只管这一条。「按设置」就是用设置里的「总结语言」（现在是%1）</source>
        <translation>The language this recording’s summary, web report and answers are written in; for this recording only. “As in Settings” uses the summary language of the settings (now %1)</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>用 %1 重新生成</source>
        <translation>Regenerate in %1</translation>
    </message>
    <message>
        <source>重新生成</source>
        <translation>Regenerate</translation>
    </message>
    <message>
        <source>生成总结</source>
        <translation>Write Summary</translation>
    </message>
</context>
<context>
    <name>SummaryControlsView</name>
    <message>
        <source>转写稿重新做过，这份总结还是按原来的稿子写的；需要的话点「重新生成」。</source>
        <translation>The transcript was made again; this summary still follows the old one. Click “Regenerate” if you need it to follow the new one.</translation>
    </message>
    <message>
        <source>写这份总结用的模型。下面选的模型只用于这条录音的下一次生成，不会改设置里正在用的接口</source>
        <translation>The model that wrote this summary. The model chosen here is used for this recording’s next summary only and does not change the service in use in the settings</translation>
    </message>
    <message>
        <source>模板</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>总结写成什么样：线上分享、课堂笔记、金句与数据、行动清单、只看问答、会议纪要，或在设置里自己加</source>
        <translation>How the summary is written: online talk, class notes, quotes and numbers, action items, Q&amp;A only, meeting minutes, or your own in the settings</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>没有模型</source>
        <translation>No Model</translation>
    </message>
    <message>
        <source>这条录音下一次生成用哪个模型；只对这一次有效，设置里正在用的接口不变</source>
        <translation>The model for this recording’s next summary; for this once only, the service in use in the settings stays</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>SummaryError</name>
    <message>
        <source>模型的回答写到长度上限被截断了，总结不完整，没有保存。请重试一次，或在设置 › AI 接口里换一个上下文更长的模型。</source>
        <translation>The model’s reply hit its length limit and was cut off, so the summary is incomplete and wasn’t saved. Try again, or choose a model with a longer context in Settings › AI Providers.</translation>
    </message>
</context>
<context>
    <name>SummaryTab</name>
    <message>
        <source>没有大纲</source>
        <translation>No outline</translation>
    </message>
    <message>
        <source>按大纲整理（%1 字）</source>
        <translation>Follows the outline (%1 characters)</translation>
    </message>
    <message>
        <source>总结在你修改的时候重新生成过，这份修改是按原来的总结改的，所以没有保存。点「取消」看新的总结；要用你改的替换它，再点一次「保存」。</source>
        <translation>The summary was written again while you were editing, and your edit was made to the old one, so it was not saved. Click “Cancel” to see the new summary, or “Save” again to replace it with yours.</translation>
    </message>
    <message>
        <source>转成文字之后才能生成总结。</source>
        <translation>The summary can be written once the recording is transcribed.</translation>
    </message>
    <message>
        <source>这条录音没有转写出文字，无法总结。</source>
        <translation>No text was transcribed from this recording, so there is nothing to summarise.</translation>
    </message>
    <message>
        <source>还没有总结。选好模板后点「生成总结」。</source>
        <translation>No summary yet. Choose a template, then click “Write Summary”.</translation>
    </message>
</context>
<context>
    <name>SummaryTabView</name>
    <message>
        <source>修改大纲…</source>
        <translation>Edit Outline…</translation>
    </message>
    <message>
        <source>粘贴大纲…</source>
        <translation>Paste Outline…</translation>
    </message>
    <message>
        <source>贴上课程大纲、议程或讲者的提纲，重新生成总结时按它分章节，没讲到的会标出来</source>
        <translation>Paste the course outline, agenda or the speaker’s notes: the next summary follows its sections and marks what was not covered</translation>
    </message>
    <message>
        <source>正在整理这场录音</source>
        <translation>Processing this recording</translation>
    </message>
    <message>
        <source>总结原文</source>
        <translation>Summary text</translation>
    </message>
    <message>
        <source>改的是 Markdown 原文；时间写成 [00:12:34] 就能点击回放。</source>
        <translation>You are editing the Markdown text; write a time as [00:12:34] to make it play when clicked.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>编辑总结</source>
        <translation>Edit Summary</translation>
    </message>
    <message>
        <source>手动修改总结的文字；重新生成会覆盖这里的修改</source>
        <translation>Edit the summary by hand; regenerating replaces your edits</translation>
    </message>
</context>
<context>
    <name>SummaryTemplate</name>
    <message>
        <source>线上分享</source>
        <translation>Online talk</translation>
    </message>
    <message>
        <source>课堂笔记</source>
        <translation>Class notes</translation>
    </message>
    <message>
        <source>金句与数据</source>
        <translation>Quotes and data</translation>
    </message>
    <message>
        <source>行动清单</source>
        <translation>Action items</translation>
    </message>
    <message>
        <source>只看问答</source>
        <translation>Q&amp;A only</translation>
    </message>
    <message>
        <source>会议纪要</source>
        <translation>Meeting minutes</translation>
    </message>
</context>
<context>
    <name>TemplateEditor</name>
    <message>
        <source>新建总结模板</source>
        <translation>New Summary Template</translation>
    </message>
    <message>
        <source>编辑总结模板</source>
        <translation>Edit Summary Template</translation>
    </message>
</context>
<context>
    <name>TemplateEditorView</name>
    <message>
        <source>放弃修改</source>
        <translation>Discard Changes</translation>
    </message>
    <message>
        <source>继续编辑</source>
        <translation>Keep Editing</translation>
    </message>
    <message>
        <source>关掉之后，刚写的内容不会保存。</source>
        <translation>What you just wrote isn’t saved once it closes.</translation>
    </message>
    <message>
        <source>放弃对这个模板的修改？</source>
        <translation>Discard the changes to this template?</translation>
    </message>
    <message>
        <source>模板名称，如「投资笔记」</source>
        <translation>Template name, such as “Investment Notes”</translation>
    </message>
    <message>
        <source>模板名称</source>
        <translation>Template name</translation>
    </message>
    <message>
        <source>要什么样的总结：列出小节（## 小节名）和每节写什么。</source>
        <translation>What the summary should be: list the sections (## Section name) and what goes in each.</translation>
    </message>
    <message>
        <source>模板内容</source>
        <translation>Template content</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>TemplatesPage</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除模板「%1」</source>
        <translation>Delete the Template “%1”</translation>
    </message>
    <message>
        <source>编辑模板「%1」</source>
        <translation>Edit the Template “%1”</translation>
    </message>
    <message>
        <source>总结模板</source>
        <translation>Summary Templates</translation>
    </message>
    <message>
        <source>内置 6 种：线上分享、课堂笔记、金句与数据、行动清单、只看问答、会议纪要。自己加的模板会出现在总结页的模板菜单里：写清楚要哪些小节、每节写什么，时间点用 [HH:MM:SS] 表示，Orlatch 会自动补上通用要求（标题、不编造、带时间点）。</source>
        <translation>Six are built in: Online Talk, Class Notes, Quotes and Figures, Action List, Q&amp;A Only and Meeting Minutes. Templates you add appear in the summary page’s template menu: say which sections you want and what goes in each, write times as [HH:MM:SS], and Orlatch adds the general rules itself (a title, nothing made up, time stamps).</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>还没有自己的模板</source>
        <translation>No templates of your own yet</translation>
    </message>
    <message>
        <source>新建模板</source>
        <translation>New Template</translation>
    </message>
    <message>
        <source>空白模板</source>
        <translation>Blank Template</translation>
    </message>
</context>
<context>
    <name>TemplatesSection</name>
    <message>
        <source>总结页的模板菜单里就没有它了；用它写好的总结不会变。</source>
        <translation>It leaves the summary page’s template menu; summaries already written with it stay as they are.</translation>
    </message>
    <message>
        <source>删除模板「%1」？</source>
        <translation>Delete the template “%1”?</translation>
    </message>
    <message>
        <source>复制「%1」来改</source>
        <translation>Copy “%1” to Edit</translation>
    </message>
    <message>
        <source>%1（我的）</source>
        <translation>%1 (Mine)</translation>
    </message>
    <message>
        <source>没能保存模板：%1 你写的内容还在，可以再点一次「保存」。</source>
        <translation>Couldn’t save the template: %1 What you wrote is still here; you can click “Save” again.</translation>
    </message>
    <message>
        <source>没能删除模板：%1</source>
        <translation>Couldn’t delete the template: %1</translation>
    </message>
</context>
<context>
    <name>TimeSlider</name>
    <message>
        <source>播放进度</source>
        <translation>Playback position</translation>
    </message>
</context>
<context>
    <name>TranscribeError</name>
    <message>
        <source>这台电脑的语音识别不支持「%1」。</source>
        <translation>Speech recognition on this computer doesn’t support “%1”.</translation>
    </message>
</context>
<context>
    <name>TranscribeSpeed</name>
    <message>
        <source>这台电脑上不到一分钟</source>
        <translation>under a minute on this computer</translation>
    </message>
    <message numerus="yes">
        <source>这台电脑上大约要 %n 分钟</source>
        <translation>
            <numerusform>about %n minute on this computer</numerusform>
            <numerusform>about %n minutes on this computer</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>这台电脑上大约要 %n 小时</source>
        <translation>
            <numerusform>about %n hour on this computer</numerusform>
            <numerusform>about %n hours on this computer</numerusform>
        </translation>
    </message>
    <message>
        <source>这台电脑上大约要 %1 小时 %2 分钟</source>
        <translation>about %1 h %2 min on this computer</translation>
    </message>
    <message>
        <source>%1（%2）…</source>
        <translation>%1 (%2)…</translation>
    </message>
</context>
<context>
    <name>Transcript</name>
    <message>
        <source>录制于 %1</source>
        <translation>Recorded %1</translation>
    </message>
</context>
<context>
    <name>TranscriptEditing</name>
    <message>
        <source>已删除这段</source>
        <translation>Paragraph deleted</translation>
    </message>
    <message>
        <source>已恢复原文</source>
        <translation>Original restored</translation>
    </message>
    <message>
        <source>已和下一段合并</source>
        <translation>Merged with the next paragraph</translation>
    </message>
    <message>
        <source>已保存这段</source>
        <translation>Paragraph saved</translation>
    </message>
</context>
<context>
    <name>TranscriptFindBar</name>
    <message>
        <source>没有找到</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
</context>
<context>
    <name>TranscriptHead</name>
    <message>
        <source>原始识别</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>校对后</source>
        <translation>Proofread</translation>
    </message>
    <message>
        <source>这是语音识别的原始结果，错字可能比较多。</source>
        <translation>This is the raw speech recognition; it may hold more mistakes.</translation>
    </message>
    <message>
        <source>只留下每个标记前后的几段；这时播放会一段接一段，只放标记的地方</source>
        <translation>Keep only the paragraphs around each mark; playback then goes from one marked place to the next</translation>
    </message>
    <message>
        <source>只留下标记前后的几段，可以只看某一类；这时播放会一段接一段，只放这些地方</source>
        <translation>Keep only the paragraphs around the marks, optionally of one kind; playback then goes from one of these places to the next</translation>
    </message>
    <message>
        <source>在这台电脑上翻译转写稿，不花钱、不上传；译文显示在每段下面，可以导出双语稿和双语字幕</source>
        <translation>Translate the transcript on this computer, free and without uploading; the translation shows under each paragraph and can be exported as a bilingual transcript and subtitles</translation>
    </message>
    <message>
        <source>在原文下面显示译文</source>
        <translation>Show the translation under the original</translation>
    </message>
    <message>
        <source>删除译文</source>
        <translation>Delete translation</translation>
    </message>
    <message>
        <source>批量替换…</source>
        <translation>Replace All…</translation>
    </message>
    <message>
        <source>把识别错的词全部换成正确写法：转写稿（校对后）、总结和标题一起改，原始识别结果保留</source>
        <translation>Replace a misheard word everywhere with the correct spelling: the proofread transcript, the summary and the title change together; the original recognition is kept</translation>
    </message>
    <message>
        <source>AI 校对</source>
        <translation>AI Proofread</translation>
    </message>
    <message>
        <source>用总结接口改正错别字、补上标点；原始识别结果会保留</source>
        <translation>Use the summary service to fix typos and add punctuation; the original recognition is kept</translation>
    </message>
    <message>
        <source>不是同一个人</source>
        <translation>Not the same person</translation>
    </message>
</context>
<context>
    <name>TranscriptList</name>
    <message>
        <source>转写稿</source>
        <translation>Transcript</translation>
    </message>
</context>
<context>
    <name>TranscriptRows</name>
    <message>
        <source>录音在这里暂停了 %1</source>
        <translation>Recording paused here for %1</translation>
    </message>
    <message>
        <source>你的标记</source>
        <translation>Your mark</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TranscriptTab</name>
    <message>
        <source> 这段：</source>
        <translation> This paragraph: </translation>
    </message>
    <message>
        <source>标记在 %1</source>
        <translation>Mark at %1</translation>
    </message>
    <message>
        <source>点击改名、和另一个人合并，或改正这一段是谁说的</source>
        <translation>Click to rename, merge with another person, or correct who spoke this paragraph</translation>
    </message>
    <message>
        <source>按声音认出的名字（以前在别的录音里给这个声音起过名）。点击可以改名，认错了选「不是…」</source>
        <translation>A name recognised by voice (given to this voice in another recording). Click to rename; if it is wrong, choose “Not…”</translation>
    </message>
</context>
<context>
    <name>TranscriptTabView</name>
    <message>
        <source>没有转写出文字。</source>
        <translation>No text was transcribed.</translation>
    </message>
</context>
<context>
    <name>TranscriptToolbar</name>
    <message>
        <source>显示全文</source>
        <translation>Show All</translation>
    </message>
    <message>
        <source>只看标记（%1）</source>
        <translation>Marks Only (%1)</translation>
    </message>
    <message>
        <source>全部标记（%1）</source>
        <translation>All Marks (%1)</translation>
    </message>
    <message>
        <source>正在翻译… %1%</source>
        <translation>Translating… %1%</translation>
    </message>
    <message>
        <source>「%1」只说了几句很短的话，可能是「%2」自己离麦克风远时说的（比如「稍等」「不好意思」）。</source>
        <translation>“%1” only said a few short things; it may be “%2” speaking away from the microphone (such as “one moment” or “sorry”).</translation>
    </message>
    <message>
        <source>合并到「%1」</source>
        <translation>Merge into “%1”</translation>
    </message>
</context>
<context>
    <name>TranscriptTranslationMenu</name>
    <message>
        <source>译文：</source>
        <translation>Translation: </translation>
    </message>
    <message>
        <source>翻译</source>
        <translation>Translate</translation>
    </message>
    <message>
        <source>翻译剩下的 %1 段</source>
        <translation>Translate the remaining %1 paragraphs</translation>
    </message>
    <message>
        <source>改成翻译成</source>
        <translation>Translate instead into</translation>
    </message>
    <message>
        <source>翻译成</source>
        <translation>Translate into</translation>
    </message>
</context>
<context>
    <name>Translator</name>
    <message>
        <source>翻译程序已经退出</source>
        <translation>The translation program has quit</translation>
    </message>
    <message>
        <source>翻译程序没能启动</source>
        <translation>The translation program could not start</translation>
    </message>
    <message>
        <source>翻译程序没有回答</source>
        <translation>The translation program did not answer</translation>
    </message>
    <message>
        <source>要先装上语言包：在终端里运行 sudo apt install %1</source>
        <translation>Install the language pack first: run sudo apt install %1 in a terminal</translation>
    </message>
    <message>
        <source>这台电脑上的翻译不支持这两种语言</source>
        <translation>Translation on this computer does not support these two languages</translation>
    </message>
</context>
<context>
    <name>UndoBar</name>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
</context>
<context>
    <name>UpdateCard</name>
    <message>
        <source>新版本 %1</source>
        <translation>New version %1</translation>
    </message>
    <message>
        <source>这个版本先不更新</source>
        <translation>Skip This Version</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>更新了什么</source>
        <translation>What’s New</translation>
    </message>
</context>
<context>
    <name>UpdateChecker</name>
    <message>
        <source>暂时查不到新版本</source>
        <translation>Couldn’t check for updates</translation>
    </message>
    <message>
        <source>连不上 %1。检查一下网络，稍后再试。</source>
        <translation>Can’t reach %1. Check your network and try again later.</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Orlatch %1 可以更新了</source>
        <translation>Orlatch %1 is available</translation>
    </message>
    <message>
        <source>下载新版</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>看看更新了什么</source>
        <translation>What’s New</translation>
    </message>
    <message>
        <source>以后再说</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>已经是最新版本</source>
        <translation>You’re up to date</translation>
    </message>
    <message>
        <source>你用的 Orlatch %1 就是最新版。</source>
        <translation>Orlatch %1 is the latest version.</translation>
    </message>
</context>
<context>
    <name>VideoPlan</name>
    <message>
        <source>整个屏幕：</source>
        <translation>Entire screen: </translation>
    </message>
    <message>
        <source>整个屏幕</source>
        <translation>Entire screen</translation>
    </message>
    <message>
        <source>应用：</source>
        <translation>App: </translation>
    </message>
    <message>
        <source>一个应用</source>
        <translation>An app</translation>
    </message>
    <message>
        <source> 窗口：</source>
        <translation> window: </translation>
    </message>
    <message>
        <source> 窗口</source>
        <translation> window</translation>
    </message>
    <message>
        <source>窗口：</source>
        <translation>Window: </translation>
    </message>
    <message>
        <source>一个窗口</source>
        <translation>A window</translation>
    </message>
    <message>
        <source>所选画面</source>
        <translation>Selected content</translation>
    </message>
    <message>
        <source>整个画面</source>
        <translation>Entire area</translation>
    </message>
    <message>
        <source>框选区域 </source>
        <translation>Selected area </translation>
    </message>
</context>
<context>
    <name>VideoStage</name>
    <message>
        <source>录屏画面</source>
        <translation>Screen recording</translation>
    </message>
    <message>
        <source>在独立窗口里播放：可以挪开、调大小、置顶</source>
        <translation>Play in a window of its own: move it, resize it, keep it on top</translation>
    </message>
    <message>
        <source>全屏（也可以双击画面）</source>
        <translation>Full screen (or double-click the picture)</translation>
    </message>
    <message>
        <source>收起视频（声音照常播放）</source>
        <translation>Hide the video (the sound keeps playing)</translation>
    </message>
</context>
<context>
    <name>Vocabulary</name>
    <message>
        <source>正确写法不能是空的。</source>
        <translation>The correct spelling cannot be empty.</translation>
    </message>
    <message>
        <source>正确写法里不能有「@」。</source>
        <translation>The correct spelling cannot contain “@”.</translation>
    </message>
    <message>
        <source>正确写法里不能有逗号、顿号或分号：词库在这些地方把词分开。</source>
        <translation>The correct spelling cannot contain commas or semicolons: the vocabulary splits words there.</translation>
    </message>
    <message>
        <source>正确写法最多 40 个字。</source>
        <translation>The correct spelling can be at most 40 characters long.</translation>
    </message>
    <message>
        <source>正确写法里不能有换行或 Tab。</source>
        <translation>The correct spelling cannot contain a line break or a tab.</translation>
    </message>
    <message>
        <source>正确写法里有存不下来的字符。</source>
        <translation>The correct spelling has a character that cannot be saved.</translation>
    </message>
    <message>
        <source>认错的写法里不能有「|」：导入词表时会在这里分开。</source>
        <translation>A misheard spelling cannot contain “|”: importing a word list splits spellings there.</translation>
    </message>
    <message>
        <source>认错的写法里不能有换行。</source>
        <translation>A misheard spelling cannot contain a line break.</translation>
    </message>
    <message>
        <source>认错的写法里有存不下来的字符。</source>
        <translation>A misheard spelling has a character that cannot be saved.</translation>
    </message>
</context>
<context>
    <name>VocabularyBook</name>
    <message>
        <source>出现在：%1</source>
        <translation>Appears in: %1</translation>
    </message>
    <message>
        <source>出现在：%1 等 %2 场</source>
        <translation>Appears in: %1 and others (%2 recordings)</translation>
    </message>
</context>
<context>
    <name>VocabularyPane</name>
    <message>
        <source>第一列是词；第二列（可选）是常被认错成的写法，多个用顿号或分号隔开</source>
        <translation>The first column is the term; the second (optional) holds the spellings it’s misheard as, separated by commas or semicolons</translation>
    </message>
    <message>
        <source>Orlatch 词库</source>
        <translation>Orlatch vocabulary</translation>
    </message>
    <message>
        <source>词库已满（最多 %1 个），先删掉一些不常用的词再加。</source>
        <translation>The vocabulary is full (at most %1 terms). Remove some you rarely use first.</translation>
    </message>
    <message>
        <source>没有新词，都已经在词库里了</source>
        <translation>No new terms: they’re all in the vocabulary already</translation>
    </message>
    <message>
        <source>读不了这个文件：%1</source>
        <translation>Couldn’t read this file: %1</translation>
    </message>
    <message>
        <source>读不了这个文件：请确认它是文本、Markdown、CSV 或 Excel（.xlsx）文件</source>
        <translation>Couldn’t read this file: make sure it’s a text, Markdown, CSV or Excel (.xlsx) file</translation>
    </message>
    <message>
        <source>这个文件里没找到词：每行一个词，或把词放在表格的第一列</source>
        <translation>No terms found in this file: put one term per line, or the terms in the first column of a sheet</translation>
    </message>
    <message>
        <source>没读到 Typeless 的词典：请先在 Typeless 里打开一次「词典」页面，再回来导入</source>
        <translation>Couldn’t read Typeless’s dictionary: open its “Dictionary” page once in Typeless, then import again</translation>
    </message>
    <message>
        <source>没能导出：</source>
        <translation>Couldn’t export: </translation>
    </message>
    <message>
        <source>加词</source>
        <translation>Add Term</translation>
    </message>
    <message>
        <source>批量添加</source>
        <translation>Add Many</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导入…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>文本、Markdown、CSV 或 Excel 文件：第一列是词，第二列（可选）是常被认错成的写法</source>
        <translation>Text, Markdown, CSV or Excel file: the first column is the term, the second (optional) the spellings it’s misheard as</translation>
    </message>
    <message>
        <source>从文件导入（文本、Markdown、CSV、Excel）…</source>
        <translation>Import from File (Text, Markdown, CSV, Excel)…</translation>
    </message>
    <message>
        <source>Typeless 输入法的词典</source>
        <translation>Typeless Dictionary</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>表格（CSV，可用 Excel、LibreOffice 打开）…</source>
        <translation>Spreadsheet (CSV, opens in Excel or LibreOffice)…</translation>
    </message>
    <message>
        <source>文本文件（.txt）…</source>
        <translation>Text File (.txt)…</translation>
    </message>
    <message>
        <source>词库</source>
        <translation>Vocabulary</translation>
    </message>
    <message>
        <source>校对和总结按这里的写法来</source>
        <translation>Proofreading and summaries follow these spellings</translation>
    </message>
    <message>
        <source>AI 校对转写稿时按这里的写法改错字；「常被认错成」里的写法，所有录音的转写稿、搜索、导出和总结都会自动改成正确的词（原始识别结果不动）。这台电脑上的语音识别本身不认词表，所以词表只在校对这一步起作用。</source>
        <translation>AI proofreading corrects transcripts to these spellings; the “Misheard as” spellings are changed to the right term in every recording’s transcript, search, exports and summaries (the original recognition stays untouched). This computer’s speech recognition doesn’t use the word list itself, so it only takes effect when proofreading.</translation>
    </message>
    <message>
        <source>校对录音时 AI 找出的关键词，词库里还没有；AI 也会认错，勾选确认过的再加</source>
        <translation>Key terms AI found while proofreading that aren’t in the vocabulary yet; AI can be wrong too, so tick the ones you’ve checked before adding</translation>
    </message>
    <message>
        <source>忽略所选</source>
        <translation>Ignore Selected</translation>
    </message>
    <message>
        <source>搜索词或认错的写法</source>
        <translation>Search terms or misheard spellings</translation>
    </message>
    <message>
        <source>这些词是从建议里加的，语音识别本来就写对了，校对用不上，只占名额</source>
        <translation>These were added from suggestions and speech recognition already gets them right: proofreading doesn’t need them and they only take up room</translation>
    </message>
    <message>
        <source>取消选择</source>
        <translation>Deselect</translation>
    </message>
    <message>
        <source>词</source>
        <translation>Term</translation>
    </message>
    <message>
        <source>常被认错成</source>
        <translation>Misheard as</translation>
    </message>
    <message>
        <source>来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Added</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>词表</source>
        <translation>Word lists</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>带替换规则</source>
        <translation>With rules</translation>
    </message>
    <message>
        <source>只是词</source>
        <translation>Terms only</translation>
    </message>
    <message>
        <source>可能不需要</source>
        <translation>Maybe unneeded</translation>
    </message>
    <message>
        <source>最近加入</source>
        <translation>Recently Added</translation>
    </message>
    <message>
        <source>按字母 / 拼音</source>
        <translation>Alphabetical / Pinyin</translation>
    </message>
    <message>
        <source>按来源</source>
        <translation>By Source</translation>
    </message>
    <message>
        <source>%1 / %2 个词</source>
        <translation>%1 / %2 terms</translation>
    </message>
    <message>
        <source>%1 个带替换规则</source>
        <translation>%1 with replacement rules</translation>
    </message>
    <message>
        <source>词库是空的，点右上角「加词」或「导入」。</source>
        <translation>The vocabulary is empty. Click “Add Term” or “Import” at the top right.</translation>
    </message>
    <message>
        <source>没有匹配的词</source>
        <translation>No matching terms</translation>
    </message>
    <message>
        <source>全部选中（%1）</source>
        <translation>Select All (%1)</translation>
    </message>
    <message>
        <source>删除所选（%1）</source>
        <translation>Delete Selected (%1)</translation>
    </message>
    <message>
        <source>以后校对时不再按这些词的写法改。</source>
        <translation>Proofreading will no longer follow these spellings.</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>建议加入（%1）</source>
        <translation>Suggested (%1)</translation>
    </message>
    <message>
        <source>加入所选</source>
        <translation>Add Selected</translation>
    </message>
    <message>
        <source>加入所选（%1）</source>
        <translation>Add Selected (%1)</translation>
    </message>
    <message>
        <source>全不选</source>
        <translation>Select None</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>「%1」在词库里，但替换规则说它是「%2」的错误写法</source>
        <translation>“%1” is in the vocabulary, but a replacement rule says it’s a misspelling of “%2”</translation>
    </message>
    <message>
        <source>写法几乎一样：%1</source>
        <translation>Nearly the same spelling: %1</translation>
    </message>
    <message>
        <source>规则把「%1」改成「%2」，但「%1」本身是常用词：所有录音里正常说的「%1」也会被改掉</source>
        <translation>A rule changes “%1” to “%2”, but “%1” is a common word: wherever “%1” is really said in a recording, it will be changed too</translation>
    </message>
    <message>
        <source>从词库删掉</source>
        <translation>Remove from Vocabulary</translation>
    </message>
    <message>
        <source>它是对的</source>
        <translation>It’s Correct</translation>
    </message>
    <message>
        <source>只留「%1」</source>
        <translation>Keep Only “%1”</translation>
    </message>
    <message>
        <source>去掉这条写法</source>
        <translation>Remove This Spelling</translation>
    </message>
    <message>
        <source>需要看一下（%1）</source>
        <translation>Worth a look (%1)</translation>
    </message>
    <message numerus="yes">
        <source>新加了 %n 个词</source>
        <translation>
            <numerusform>Added %n new term</numerusform>
            <numerusform>Added %n new terms</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 个词：第一列是词，第二列是常被认错成的写法，改完可以再导入</source>
        <translation>
            <numerusform>Exported %n term: the first column is the term, the second its misheard spellings; edit and import again</numerusform>
            <numerusform>Exported %n terms: the first column is the term, the second its misheard spellings; edit and import again</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 个词：每行一个词，认错的写法在 Tab 后面，可以再导入</source>
        <translation>
            <numerusform>Exported %n term: one term per line, misheard spellings after a Tab; can be imported again</numerusform>
            <numerusform>Exported %n terms: one term per line, misheard spellings after a Tab; can be imported again</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>删除选中的 %n 个词？</source>
        <translation>
            <numerusform>Delete the selected term?</numerusform>
            <numerusform>Delete the %n selected terms?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %n 个词带着替换规则，规则会一起删掉，以后的录音不再自动改这些写法。</source>
        <translation>
            <numerusform>%n of them has replacement rules; the rules are deleted too, and later recordings will no longer correct those spellings.</numerusform>
            <numerusform>%n of them have replacement rules; the rules are deleted too, and later recordings will no longer correct those spellings.</numerusform>
        </translation>
    </message>
    <message>
        <source>清空搜索</source>
        <translation>Clear Search</translation>
    </message>
</context>
<context>
    <name>VocabularySource</name>
    <message>
        <source>早期添加</source>
        <translation>Added early</translation>
    </message>
    <message>
        <source>手动</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>出海常用词</source>
        <translation>Common words for going abroad</translation>
    </message>
    <message>
        <source>批量替换</source>
        <translation>Bulk replace</translation>
    </message>
    <message>
        <source>报告纠错</source>
        <translation>Report correction</translation>
    </message>
    <message>
        <source>校对建议</source>
        <translation>Proofreading suggestion</translation>
    </message>
    <message>
        <source>替换规则</source>
        <translation>Replacement rule</translation>
    </message>
    <message>
        <source>文件导入</source>
        <translation>File import</translation>
    </message>
</context>
<context>
    <name>WelcomeStep</name>
    <message>
        <source>欢迎使用 Orlatch</source>
        <translation>Welcome to Orlatch</translation>
    </message>
    <message>
        <source>把一场分享或会议录下来，在你的电脑上转成文字，再整理成一份能读的报告。用起来只有三步：</source>
        <translation>Record a talk or meeting, turn it into text on your computer, and get a report you can read. It takes just three steps:</translation>
    </message>
    <message>
        <source>选来源，开始录</source>
        <translation>Pick a source and record</translation>
    </message>
    <message>
        <source>网页、会议 App 或麦克风。开始后窗口可以关掉，录音在托盘里继续。</source>
        <translation>A web page, a meeting app or the microphone. Once started you can close the window; recording goes on in the tray.</translation>
    </message>
    <message>
        <source>在任何窗口里按都行，不用切回来。报告会把这些地方单独列出来。</source>
        <translation>Press it in any window, no need to switch back. The report lists these moments on their own.</translation>
    </message>
    <message>
        <source>停止，等报告</source>
        <translation>Stop and wait for the report</translation>
    </message>
    <message>
        <source>转文字在本机完成；总结和报告由你接的 AI 来写，好了会通知你。</source>
        <translation>Transcription happens on this computer; the summary and report are written by the AI you connected, and you are told when they are ready.</translation>
    </message>
    <message>
        <source>录音和视频只存在这台电脑上，不会上传。</source>
        <translation>Recordings and video stay on this computer and are never uploaded.</translation>
    </message>
</context>
<context>
    <name>WindowDialogs</name>
    <message>
        <source>纯文本</source>
        <translation>Plain text</translation>
    </message>
    <message>
        <source>字幕</source>
        <translation>Subtitles</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存 %1</source>
        <translation>Save %1</translation>
    </message>
</context>
<context>
    <name>WordEditor</name>
    <message>
        <source>正确写法</source>
        <translation>Correct spelling</translation>
    </message>
    <message>
        <source>如 ChatGPT</source>
        <translation>e.g. ChatGPT</translation>
    </message>
    <message>
        <source>常被认错成</source>
        <translation>Misheard as</translation>
    </message>
    <message>
        <source>可不填；几种用顿号隔开：Walfer、Wafo</source>
        <translation>Optional; separate several with commas: Walfer, Wafo</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>只加进词库：AI 校对时按这个写法改。</source>
        <translation>Only added to the vocabulary: AI proofreading follows this spelling.</translation>
    </message>
    <message>
        <source>所有录音里的「%1」都会自动改成「%2」（原始识别结果不动）。</source>
        <translation>“%1” will be changed to “%2” in every recording (the original recognition stays untouched).</translation>
    </message>
</context>
<context>
    <name>WordRow</name>
    <message>
        <source>双击编辑，右键有更多操作</source>
        <translation>Double-click to edit; right-click for more</translation>
    </message>
    <message>
        <source>编辑…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>删除…</source>
        <translation>Delete…</translation>
    </message>
</context>
<context>
    <name>UnsavedQuestion</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don’t Save</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存之后，新填的模型、地址和 API Key 才会用上；不保存就回到上次保存的样子。</source>
        <translation>The new model, address and API key are used once saved; without saving, it goes back to how it was saved last.</translation>
    </message>
    <message>
        <source>「%1」有改动还没保存</source>
        <translation>“%1” has changes not saved</translation>
    </message>
</context>
</TS>
