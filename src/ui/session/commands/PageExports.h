#pragma once

#include "captions/TranscriptLanguage.h"
#include "library/Slide.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class PageDialogs;
class SessionPane;

// What the page's share-and-export menu builds and writes: the copies of what a tab
// shows, the default names of the export files, the one writer of an export's text,
// and the marks export with its slide images. Main thread.
class PageExports {
    Q_DECLARE_TR_FUNCTIONS(PageExports)

public:
    // What the selected tab shows, as plain text or as Markdown whose times link back into the app.
    static QString copyText(SessionPane& page, bool markdown);
    // "## 幻灯片上的文字", a blank line and one "- <clock> <text>" line a slide with text;
    // empty when no slide has text.
    static QString slidesTextSection(const std::vector<Slide>& slides);
    // The title with every "/" as "-", cut so that with the suffix it makes a name a file
    // system takes (255 bytes), then the suffix.
    static QString defaultName(const QString& title, const QString& suffix);

    // The export's text into the chosen file, UTF-8, replaced whole. A failure is
    // logged ("export <extension> failed: <reason>") and shown ("没能保存文件") when
    // there are dialogs to show it (the page may have gone meanwhile); false then.
    static bool saveExportText(const QString& text, const QString& path, PageDialogs* dialogs);

    // The marks export into `path`, with the slide shown at each mark copied into the
    // folder "<name> 图片" beside it. Only slide names of the collector's form are used,
    // and only a regular file of that name in the folder is replaced. The reasons of what
    // failed (folder, image, file), empty when all was written; `written` tells whether
    // the Markdown file itself was.
    struct MarksOutcome {
        bool written = false;
        QStringList failures;
    };
    static MarksOutcome writeMarks(SessionPane& page, const QString& path);
    // The folder of the marks' images for a chosen file x.md: "x 图片" beside it.
    static QString imageFolder(const QString& path);
};
