#pragma once

// What people and models type into names, the tests' one list of it: markup
// that loads an image or runs script, a remote image on a port nothing
// answers, template syntax, a right-to-left override before Latin text, 300
// CJK characters, a line break, a tab, a byte-order mark, emoji. Views must
// show each as its characters, load nothing and never crash on them; stores
// must keep them or refuse them with a reason.

#include <QString>
#include <QStringList>

namespace canaries {

using namespace Qt::StringLiterals;

// Markup a rich-text view would draw bold and as an image, with a script in it.
inline const QString markup = u"<b>x</b><img src=x onerror=alert(1)>"_s;
// An image a rich-text view would fetch: nothing may ever ask 127.0.0.1:9 for it.
inline const QString remoteImage = u"<img src=http://127.0.0.1:9/x>"_s;
inline const QString remoteHost = u"127.0.0.1"_s;
inline constexpr int remotePort = 9;
inline const QString templateSyntax = u"{{7*7}}"_s;
// U+202E RIGHT-TO-LEFT OVERRIDE: without isolation the rest reads "tfard exe.png".
inline const QString rightToLeft = u"Report \u202Egnp.exe draft"_s;
inline const QString longCJK = QString(300, QChar(0x8bfe));  // 课 × 300
inline const QString lineBreak = u"第一行\n第二行"_s;
inline const QString tab = u"左\t右"_s;
inline const QString byteOrderMark = u"\uFEFF开头"_s;
inline const QString emoji = u"周会 🎙️👩‍💻"_s;

// Every canary, the order the fixtures hand them out.
inline const QStringList all{markup, remoteImage, templateSyntax, rightToLeft, longCJK, lineBreak, tab, byteOrderMark, emoji};

// The canaries that hold markup: a view that reads markup shows them differently.
inline const QStringList withMarkup{markup, remoteImage};

// A name for the i-th thing of a kind: the canaries in turn, each ending in the number
// when there are more things than canaries, so that names stay apart.
inline QString name(int i)
{
    const QString& c = all[i % all.size()];
    return i < all.size() ? c : c + u' ' + QString::number(i / all.size() + 1);
}

}  // namespace canaries
