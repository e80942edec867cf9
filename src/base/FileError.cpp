#include "base/FileError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

FileError::FileError(QString path, QString reason)
    : std::runtime_error((path + u": "_s + reason).toStdString()), path_(std::move(path)),
      reason_(std::move(reason))
{
}

FileError::FileError(QString path, int code) : FileError(std::move(path), QString::fromLocal8Bit(std::strerror(code)))
{
    code_ = code;
}

QString FileError::userText() const
{
    const QFileInfo file(path_);
    const QString name = file.fileName();
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    switch (code_) {
    case 0: return tr("文件“%1”没能保存。").arg(name);
    case ENOENT:
    case ENOTDIR: return tr("文件“%1”没能保存：文件夹“%2”不存在。").arg(name, folder);
    case EACCES:
    case EPERM: return tr("文件“%1”没能保存：没有在文件夹“%2”里写文件的权限。").arg(name, folder);
    case EROFS: return tr("文件“%1”没能保存：文件夹“%2”只能读，不能写。").arg(name, folder);
    case ENOSPC:
    case EDQUOT: return tr("文件“%1”没能保存：磁盘没有空间了。").arg(name);
    case ENAMETOOLONG: return tr("文件“%1”没能保存：文件名太长了，换个短一点的名字。").arg(name);
    case EISDIR: return tr("文件“%1”没能保存：那里已经有一个同名的文件夹。").arg(name);
    default: return tr("文件“%1”没能保存：%2").arg(name, reason_);
    }
}
