/*
 * Turns the kind of limit a file broke into one translated sentence for the user.
 */
#include "vocabulary/ArchiveLimit.h"

QString ArchiveLimit::userText() const
{
    switch (kind_) {
    case Kind::inflatedSize: return tr("这个文件解压后太大，不像是词表");
    case Kind::entries: return tr("这个文件里的条目太多，不像是词表");
    case Kind::fileSize: return tr("这个文件太大，不像是词表");
    case Kind::rows: return tr("这个表格的行数超出了上限");
    // The number repeats maxColumns and must change with it.
    case Kind::columns: return tr("这个表格的列数超出了上限（最多 16384 列）");
    case Kind::entities: return tr("这个表格里有自定义的 XML 实体，为安全起见不读");
    }
    return {};
}
