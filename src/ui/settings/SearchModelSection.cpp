/*
 * Supplies the wording for the search model and leaves the rest to ModelSection, which gets the
 * model from the services.
 */
#include "ui/settings/SearchModelSection.h"

#include "ui/settings/SettingsServices.h"

// services.searchModel must be set, as it is dereferenced here.
SearchModelSection::SearchModelSection(const SettingsServices& services, QObject* parent)
    : ModelSection(*services.searchModel, services, parent)
{
}

QString SearchModelSection::title() const { return tr("查找模型"); }

// The size also stands in deleteMessage() and downloadLabel(); change all three together.
QString SearchModelSection::footer() const
{
    return tr("「问所有录音」用它按意思找原话：换个说法问、用中文问英文录音也能找到。在这台电脑上运行，录音内容不会发出去。"
              "下载约 640 MB；不下载也能用，只按字词找。");
}

QString SearchModelSection::deleteTitle() const { return tr("删除查找模型？"); }
QString SearchModelSection::deleteMessage() const { return tr("会腾出约 640 MB 空间。「问所有录音」会改回只按字词找。"); }
QString SearchModelSection::downloadLabel() const { return tr("下载（约 640 MB）"); }
