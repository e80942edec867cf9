#include "vocabulary/MacDictionary.h"

#include <hunspell/hunspell.hxx>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace MacDictionary {

namespace {

struct Dictionary {
    std::unique_ptr<Hunspell> speller;
    bool utf8 = true;
};

// Loading a dictionary takes a good part of a second, so each is loaded once;
// Hunspell is not safe for concurrent calls, hence the lock.
QMutex lock;

std::vector<Dictionary>& dictionaries()
{
    static std::vector<Dictionary> list = [] {
        std::vector<Dictionary> out;
        const QDir folder(u"/usr/share/hunspell"_s);
        for (const QFileInfo& dic : folder.entryInfoList({u"*.dic"_s}, QDir::Files, QDir::Name)) {
            const QString aff = dic.absolutePath() + u'/' + dic.completeBaseName() + u".aff"_s;
            if (!QFileInfo::exists(aff))
                continue;
            Dictionary d;
            d.speller = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                   QFile::encodeName(dic.absoluteFilePath()).constData());
            d.utf8 = QString::fromStdString(d.speller->get_dict_encoding()).compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0;
            out.push_back(std::move(d));
        }
        return out;
    }();
    return list;
}

// The installed dictionaries are of Latin script; any other letter is not theirs to judge.
bool judgeable(const QString& text)
{
    bool letter = false;
    for (const QChar c : text) {
        if (c.isSpace())
            return false;  // one word, first character to last
        if (c.isLetter()) {
            letter = true;
            if (c.script() != QChar::Script_Latin)
                return false;
        }
    }
    return letter;
}

}  // namespace

bool isDictionaryWord(const QString& text)
{
    if (text.isEmpty() || !judgeable(text))
        return false;
    const QMutexLocker guard(&lock);
    for (const Dictionary& d : dictionaries()) {
        QByteArray bytes;
        if (d.utf8) {
            bytes = text.toUtf8();
        } else {
            QStringEncoder latin1(QStringEncoder::Latin1);
            bytes = latin1(text);
            if (latin1.hasError())
                continue;
        }
        if (d.speller->spell(bytes.toStdString()))
            return true;
    }
    return false;
}

}  // namespace MacDictionary
