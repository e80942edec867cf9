/*
 * Makes a recording title from a file name: "team_sync.v2.mp4" becomes "team sync.v2", as only the
 * last extension goes, and ".mp4" leaves nothing, so the fixed title is used.
 */
#include "exchange/MediaImport.h"

#include "base/Graphemes.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace MediaImport {

QString title(const QUrl& file)
{
    QString name = QFileInfo(file.isLocalFile() ? file.toLocalFile() : file.path()).fileName();
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name.truncate(dot);
    name.replace(u'_', u' ');
    name = name.trimmed();
    if (name.isEmpty())
        return QCoreApplication::translate("MediaImport", "导入的录音");
    return Graphemes::prefix(name, 40);
}

}  // namespace MediaImport
