/*
 * Loads a long text file away from the main thread and offers it to a view as a list of blocks.
 * The constructor starts load(), which reads, decodes and splits in the background, then fills the
 * list and signals once back.
 */
#include "ui/settings/NoticesSheet.h"

#include "base/Background.h"

#include <QFile>
#include <QPointer>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

void NoticeBlocks::append(const QStringList& blocks)
{
    if (blocks.isEmpty())
        return;
    // The last row is inclusive: 2 blocks added to 3 go in as rows 3 to 4. An empty list would
    // give a last row before the first, hence the return above.
    beginInsertRows({}, int(blocks_.size()), int(blocks_.size() + blocks.size()) - 1);
    blocks_.append(blocks);
    endInsertRows();
}

QStringList NoticeBlocks::split(const QString& text, int lines)
{
    QStringList blocks;
    const QStringList all = text.split(u'\n');
    QStringList block;
    for (const QString& line : all) {
        // A block ends at a blank line once it is half full, and always when full.
        if ((line.trimmed().isEmpty() && block.size() >= lines / 2) || block.size() >= lines) {
            blocks.append(block.join(u'\n'));
            block.clear();
        }
        // The line is added after the cut, so a blank line that ends a block opens the next one.
        // With 60 lines, blank lines cut from 30 on.
        block.append(line);
    }
    // A lone empty string is what split() yields for empty text, or after a final newline that
    // follows a full block; it makes no row.
    if (!block.isEmpty() && !(block.size() == 1 && block.first().isEmpty()))
        blocks.append(block.join(u'\n'));
    return blocks;
}

int NoticeBlocks::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(blocks_.size()); }

QVariant NoticeBlocks::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= blocks_.size() || role != TextRole)
        return {};
    return blocks_[index.row()];
}

QHash<int, QByteArray> NoticeBlocks::roleNames() const { return {{TextRole, "blockText"}}; }

NoticesSheet::NoticesSheet(QString file, QObject* parent) : QObject(parent) { load(std::move(file)); }

QCoro::Task<> NoticesSheet::load(QString file)
{
    const QPointer<NoticesSheet> self(this);
    struct Read {
        QString text;
        QStringList blocks;
    };
    auto reading = inBackground([file] {
        Read read;
        QFile notices(file);
        if (!notices.open(QIODevice::ReadOnly))
            return read;  // missing or unreadable: an empty sheet, nothing said
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(notices.readAll());
        // Asked after the result is stored in a QString, since the decoding happens in that
        // conversion. One bad sequence drops the whole text.
        if (utf8.hasError())
            return read;
        read.blocks = NoticeBlocks::split(text);
        read.text = std::move(text);
        return read;
    });
    Read read = co_await std::move(reading);
    if (!self)
        co_return;
    text_ = std::move(read.text);
    blocks_.append(read.blocks);
    // Also set when reading failed.
    loaded_ = true;
    emit loadedChanged();
}

void NoticesSheet::dismiss() { emit dismissed(); }
