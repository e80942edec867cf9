#include "platform/speech/SpeechError.h"

using namespace Qt::StringLiterals;

namespace {

QString description(SpeechError::Case which, const QString& detail)
{
    switch (which) {
    case SpeechError::Case::packageMissing:
        return u"the speech model is not installed (Debian package "_s + detail + u')';
    case SpeechError::Case::noModel:
        return u"no on-device speech model for "_s + detail + u" on this system"_s;
    case SpeechError::Case::reservationFull:
        return u"the reserved speech languages are at their limit of "_s + detail;
    case SpeechError::Case::modelUnreadable:
        return u"the speech model does not load: "_s + detail;
    case SpeechError::Case::analysisFailed:
        return u"speech recognition failed: "_s + detail;
    }
    return detail;
}

}  // namespace

SpeechError::SpeechError(Case which, QString detail)
    : std::runtime_error(description(which, detail).toStdString()), which_(which), detail_(std::move(detail))
{
}

QString SpeechError::userText() const
{
    switch (which_) {
    case Case::packageMissing:
        return tr("语音识别模型没有安装：请先安装 Debian 软件包 %1。").arg(detail_);
    case Case::noModel:
        return tr("这台电脑没有「%1」的离线语音识别模型。").arg(detail_);
    case Case::reservationFull:
        return tr("保留的语音识别语言已达上限（%1 种）。").arg(detail_);
    case Case::modelUnreadable:
        return tr("语音识别模型无法载入：%1").arg(detail_);
    case Case::analysisFailed:
        return tr("语音识别出错：%1").arg(detail_);
    }
    return QString::fromStdString(what());
}
