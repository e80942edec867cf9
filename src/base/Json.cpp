#include "base/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Json {

Value::Value(Array a) : data_(std::move(a)) {}
Value::Value(Object o) : data_(std::move(o)) {}

bool Value::operator==(const Value& other) const { return data_ == other.data_; }

void put(Object& o, const QString& key, Value v) { o.push_back({key, std::move(v)}); }

Value Value::fromQt(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const QVariant var = v.toVariant();
        if (var.typeId() == QMetaType::LongLong)
            return var.toLongLong();
        return v.toDouble();
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        Array a;
        for (const QJsonValue& e : v.toArray())
            a.push_back(fromQt(e));
        return a;
    }
    case QJsonValue::Object: {
        Object o;
        const QJsonObject obj = v.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            o.push_back({it.key(), fromQt(it.value())});
        return o;
    }
    }
    return {};
}

Value Value::fromFloat(float f)
{
    if (!std::isfinite(f))
        return double(f);  // refused by the writer like any other non-finite number
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, result.ptr, d);
    return d;
}

QByteArray numberText(double d)
{
    if (!std::isfinite(d))
        throw EncodingError("a number that is not finite has no JSON form");
    // Plain digits from 1e-4 up to 1e16, an exponent outside: 100000 is "100000", not "1e+05".
    const double magnitude = std::fabs(d);
    const auto format = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16) ? std::chars_format::fixed
                                                                                  : std::chars_format::scientific;
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, d, format);
    return QByteArray(buf, int(result.ptr - buf));
}

QString decimalText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    QString text = QString::fromLatin1(numberText(d));
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

namespace {

// Unlike toUcs4(), keeps a lone surrogate as its own code point instead of U+FFFD.
std::vector<char32_t> codePoints(const QString& s)
{
    std::vector<char32_t> out;
    out.reserve(size_t(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(s[i], s[i + 1]));
            ++i;
        } else {
            out.push_back(s[i].unicode());
        }
    }
    return out;
}

class Writer {
public:
    explicit Writer(const Format& f) : format_(f) {}

    void value(const Value& v, int depth)
    {
        if (v.isNull())
            out_ += "null";
        else if (v.isBool())
            out_ += v.toBool() ? "true" : "false";
        else if (v.isInteger())
            out_ += QByteArray::number(v.toInteger());
        else if (v.isDouble())
            out_ += numberText(v.toDouble());
        else if (v.isString())
            string(v.toString());
        else if (v.isArray())
            array(v.toArray(), depth);
        else
            object(v.toObject(), depth);
    }

    QByteArray take() { return std::move(out_); }

private:
    void newline(int depth)
    {
        if (!format_.pretty)
            return;
        out_ += '\n';
        out_.append(QByteArray(depth * 2, ' '));
    }

    void array(const Array& a, int depth)
    {
        if (a.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        for (size_t i = 0; i < a.size(); ++i) {
            if (i > 0)
                out_ += ',';
            newline(depth + 1);
            value(a[i], depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void object(const Object& o, int depth)
    {
        if (o.empty()) {
            out_ += "{}";
            return;
        }
        std::vector<const Member*> members;
        members.reserve(o.size());
        for (const Member& m : o)
            members.push_back(&m);
        if (format_.keys == Keys::sorted) {
            // UTF-16 order differs from code-point order only for characters
            // beyond U+FFFF against U+E000…U+FFFF; compare code points to be exact.
            std::stable_sort(members.begin(), members.end(), [](const Member* a, const Member* b) {
                return codePoints(a->key) < codePoints(b->key);
            });
        }
        out_ += '{';
        for (size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                out_ += ',';
            newline(depth + 1);
            string(members[i]->key);
            out_ += format_.pretty ? " : " : ":";
            value(members[i]->value, depth + 1);
        }
        newline(depth);
        out_ += '}';
    }

    void string(const QString& s)
    {
        out_ += '"';
        // A lone surrogate has no UTF-8 form (toUtf8 would make it "?"); as \uXXXX it
        // reads back to the same code unit. So does U+FEFF, which readers drop as a
        // byte-order mark when it opens a string raw. Everything else goes out as UTF-8.
        qsizetype run = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == QChar(0xFEFF)) {
                utf8(QStringView(s).sliced(run, i - run).toUtf8());
                escape(0xFEFF);
                run = i + 1;
                continue;
            }
            if (!s[i].isSurrogate())
                continue;
            if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            utf8(QStringView(s).sliced(run, i - run).toUtf8());
            escape(s[i].unicode());
            run = i + 1;
        }
        utf8(QStringView(s).sliced(run).toUtf8());
        out_ += '"';
    }

    void escape(char16_t u)
    {
        static const char hex[] = "0123456789abcdef";
        out_ += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out_ += hex[(u >> shift) & 0xf];
    }

    void utf8(const QByteArray& text)
    {
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '/':
                out_ += format_.slashes == Slashes::escaped ? "\\/" : "/";
                break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            default:
                if (u < 0x20)
                    escape(u);
                else
                    out_ += c;  // UTF-8 bytes pass through unescaped
            }
        }
    }

    const Format& format_;
    QByteArray out_;
};

}  // namespace

QByteArray write(const Value& value, const Format& format)
{
    Writer w(format);
    w.value(value, 0);
    return w.take();
}

QString isoDate(const QDateTime& date)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(
        qint64(std::floor(double(date.toMSecsSinceEpoch()) / 1000.0)), QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

std::optional<QDateTime> parseIsoDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (m.captured(7).isEmpty()) {
        const int hours = m.captured(9).toInt();
        const int minutes = m.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (m.captured(8) == u'-' ? -1 : 1);
    }
    const QDateTime utc = QDateTime(date, time, QTimeZone(offset)).toUTC();
    // isoDate() writes four-digit years; a date it cannot write is refused here, not lost at the next save.
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

}  // namespace Json
