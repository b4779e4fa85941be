#include "zv_build_text.h"

#include "zv_build_record.h"
#include "zv_build_settings.h"
#include "zv_build_template.h"
#include "zv_numbers.h"

#include "zv_random.h"
#include "zv_string.h"

#include <cmath>

#include <QRegularExpression>
#include <QSet>
#include <QStringMatcher>
#include <QVarLengthArray>
#include <QVector>

#include <array>

#include <algorithm>

int zv_build_text::bounded(long long value)
{
    const long long limit = 10000000;
    return int(qBound(-limit, value, limit));
}

int zv_build_text::bounded_int(const zv_string& record, const QString& key, long long fallback)
{
    return bounded(record.get_int(key, fallback));
}

int zv_build_text::bounded_int(const zv_build_record& record, const QString& key, long long fallback)
{
    return bounded(record.get_int(key, fallback));
}

int zv_build_text::bounded_int(const zv_build_settings& settings, const QString& key, long long fallback)
{
    return bounded(settings.get_int(key, fallback));
}

zv_build_text::s_number::s_number(long long value)
{
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        chars[--from] = QChar(ushort('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        chars[--from] = QLatin1Char('-');
    }
}

QString zv_build_text::number(long long value)
{
    return s_number(value).view().toString();
}

int zv_build_text::hundredths(double value)
{
    // The same reading as the editor's preview marking: the decimal as typed, so 1.15 is 115.
    return int(qBound(-2147483647LL, zv_numbers::truncated_hundredths(value), 2147483647LL));
}

QString zv_build_text::array_literal(const QStringList& items)
{
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The replacements one after another put in no character that an earlier or later one looks for, so
// one walk over the characters gives what they give.
QString zv_build_text::script_string(QString text)
{
    const QChar* const chars = text.constData();
    const int size = int(text.size());
    const auto special = [&](int at) {
        const QChar c = chars[at];
        return c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n') ||
               (c == QLatin1Char('<') && at + 1 < size && chars[at + 1] == QLatin1Char('/'));
    };
    int first = 0;
    while (first < size && !special(first)) {
        ++first;
    }
    if (first == size) {
        return text;
    }
    QString escaped;
    escaped.reserve(size + (size - first) / 4 + 8);
    escaped.append(chars, first);
    for (int at = first; at < size; ++at) {
        const QChar c = chars[at];
        if (!special(at)) {
            escaped.append(c);
        } else if (c == QLatin1Char('<')) {
            escaped.append(QLatin1String("<\\"));
        } else {
            escaped.append(QLatin1Char('\\'));
            escaped.append(c == QLatin1Char('\r')   ? QLatin1Char('r')
                           : c == QLatin1Char('\n') ? QLatin1Char('n')
                                                    : c);
        }
    }
    return escaped;
}

QString zv_build_text::script_number(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    return decimal.match(trimmed).hasMatch() ? trimmed : QStringLiteral("0");
}

QString zv_build_text::quoted(const QString& text)
{
    return QLatin1Char('\'') + script_string(text) + QLatin1Char('\'');
}

QString zv_build_text::element_id(QString object_id)
{
    // "zv_object" holds no "-": its places are the same before and after the removal.
    const QStringView prefix(u"zv_object");
    const QChar* const chars = object_id.constData();
    const int size = int(object_id.size());
    if (std::none_of(chars, chars + size,
                     [](QChar c) { return c == QLatin1Char('z') || c == QLatin1Char('-'); })) {
        return object_id;
    }
    QString id;
    id.reserve(size);
    for (int at = 0; at < size;) {
        if (chars[at] == QLatin1Char('z') && QStringView(chars + at, size - at).startsWith(prefix)) {
            id.append(QLatin1String("zv"));
            at += int(prefix.size());
        } else {
            if (chars[at] != QLatin1Char('-')) {
                id.append(chars[at]);
            }
            ++at;
        }
    }
    return id;
}

QString zv_build_text::short_selection(QString selection)
{
    selection.replace(QLatin1String("zv_object"), QLatin1String("zv"));
    selection.replace(QLatin1String(":-"), QLatin1String("zv_special_minus"));
    selection.remove(QLatin1Char('-'));
    selection.replace(QLatin1String("zv_special_minus"), QLatin1String(":-"));
    return selection;
}

bool zv_build_text::is_plain_id(const QString& id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(id).hasMatch();
}

QString zv_build_text::image_suffix(const QByteArray& image)
{
    if (image.indexOf("PNG") == 1) {
        return QStringLiteral(".png");
    }
    if (image.indexOf("GIF") == 0) {
        return QStringLiteral(".gif");
    }
    return QStringLiteral(".jpg");
}

QString zv_build_text::html_text(const QString& stored)
{
    return zv_string::stored_text(zv_string::typed_text(stored));
}

QString zv_build_text::video_element(const QString& typed_link, int width, int height)
{
    QString source = typed_link.trimmed();
    QString element = QStringLiteral("video");
    if (source.contains(QLatin1Char('<'))) {
        static const QRegularExpression tag(QStringLiteral("<\\s*([a-zA-Z]+)"));
        static const QRegularExpression src(
            QStringLiteral("\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch opened = tag.match(source);
        if (opened.hasMatch() &&
            opened.captured(1).compare(QLatin1String("iframe"), Qt::CaseInsensitive) == 0)
            element = QStringLiteral("iframe");
        const QRegularExpressionMatch found = src.match(source);
        if (!found.hasMatch())
            return QString();
        source = found.captured(1) + found.captured(2) + found.captured(3);
        // The attribute's own escapes, read as the browser reads them.
        source.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        source = source.trimmed();
    }
    static const QRegularExpression scheme(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*):"));
    const QRegularExpressionMatch named = scheme.match(source);
    if (source.isEmpty() ||
        (named.hasMatch() && named.captured(1).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
         named.captured(1).compare(QLatin1String("https"), Qt::CaseInsensitive) != 0))
        return QString();
    const bool video = element == QLatin1String("video");
    return QLatin1Char('<') + element + QStringLiteral(" src=\"") + source.toHtmlEscaped() +
           QStringLiteral("\" width=\"") + QString::number(qMax(0, width)) + QStringLiteral("\" height=\"") +
           QString::number(qMax(0, height)) +
           (video ? QStringLiteral("\" controls></") : QStringLiteral("\"></")) + element + QLatin1Char('>');
}

QString zv_build_text::zvml_runs(QString zvml)
{
    zvml.remove(QLatin1String("<zvf>"));
    QString text;
    for (const QString& paragraph : zvml.split(QLatin1String("<zvb>"))) {
        const int last = paragraph.lastIndexOf(QLatin1String("<zvs>"));
        text += html_text(last < 0 ? paragraph : paragraph.mid(last + 5)) + QLatin1Char('\n');
    }
    return text;
}

QString zv_build_text::zvml_plain_text(const QString& zvml)
{
    return zvml_runs(zvml).simplified();
}

namespace {

bool holds(QStringView text, QStringView part)
{
    return part.size() <= text.size() &&
           std::search(text.begin(), text.end(), part.begin(), part.end()) != text.end();
}

} // namespace

bool zv_build_text::may_form(QStringView value, QStringView key)
{
    if (value.isEmpty() || holds(value, key) || holds(key, value)) {
        return true;
    }
    const int shorter = int(qMin(value.size(), key.size()));
    const QChar* v = value.data();
    const QChar* k = key.data();
    const int vs = int(value.size());
    const int ks = int(key.size());
    for (int length = 1; length < shorter; ++length) {
        if ((v[vs - length] == k[0] && std::equal(v + vs - length, v + vs, k)) ||
            (v[0] == k[ks - length] && std::equal(v, v + length, k + ks - length))) {
            return true;
        }
    }
    return false;
}

namespace {

struct s_placeholder_hit
{
    int position;
    int pair;
};

void replace_in_sequence(QString& text, const QList<QPair<QString, QString>>& pairs)
{
    for (const auto& pair : pairs) {
        text.replace(pair.first, pair.second);
    }
}

// The places of the keys in text, in order; false where two keys overlap (the order then matters).
bool find_hits(const QString& text, const QList<QPair<QString, QString>>& pairs,
               QVector<s_placeholder_hit>& hits)
{
    // One scan over the text: at each place, the keys that match there.
    // A key found inside the last hit of the same key is the skipped overlap a replace skips too; any
    // other two hits that overlap make the order matter.
    // Keys go into buckets by their first three characters (shorter keys are tried everywhere).
    const auto bucket_of = [](const QChar* c) {
        return (c[0].unicode() * 31u + c[1].unicode() * 7u + c[2].unicode()) & 63u;
    };
    QVarLengthArray<int, 8> buckets[64];
    QVarLengthArray<int, 4> short_keys;
    for (int p = 0; p < pairs.size(); ++p) {
        const QString& key = pairs.at(p).first;
        if (key.isEmpty()) {
            return false;
        }
        if (key.size() < 3) {
            short_keys.append(p);
        } else {
            buckets[bucket_of(key.constData())].append(p);
        }
    }
    const QChar* chars = text.constData();
    const int size = int(text.size());
    int end = 0;
    int last_pair = -1;
    // Whether pair p's key is at place at; false ends the fill in sequence.
    const auto try_key = [&](int at, int p) {
        const QString& key = pairs.at(p).first;
        const int key_size = int(key.size());
        if (key_size > size - at || !std::equal(chars + at, chars + at + key_size, key.constData())) {
            return true;
        }
        if (at < end) {
            return p == last_pair;
        }
        hits.append({at, p});
        end = at + key_size;
        last_pair = p;
        return true;
    };
    // Jump from one place that starts with what every key starts with to the next.
    int common = int(pairs.at(0).first.size());
    for (const auto& pair : pairs) {
        const QString& key = pair.first;
        const QString& first_key = pairs.at(0).first;
        common = int(std::mismatch(first_key.constBegin(),
                                   first_key.constBegin() + qMin(common, int(key.size())), key.constBegin())
                         .first -
                     first_key.constBegin());
    }
    const QStringMatcher prefix(pairs.at(0).first.left(common));
    const auto next = [&](int from) { return common == 0 ? from : int(prefix.indexIn(text, from)); };
    for (int at = next(0); at >= 0 && at < size; at = next(at + 1)) {
        for (const int p : short_keys) {
            if (!try_key(at, p)) {
                return false;
            }
        }
        if (at + 2 < size) {
            for (const int p : buckets[bucket_of(chars + at)]) {
                if (!try_key(at, p)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The places of the keys in a text, with the characters of the keys: a value with none of them
// cannot form one.
struct s_found_places
{
    QVector<s_placeholder_hit> hits;
    bool found = false;
    quint64 key_chars[4] = {0, 0, 0, 0};
};

void find_places(s_found_places& entry, const QString& text, const QList<QPair<QString, QString>>& pairs)
{
    entry.hits.clear();
    entry.found = find_hits(text, pairs, entry.hits);
    std::fill(std::begin(entry.key_chars), std::end(entry.key_chars), 0);
    for (const auto& pair : pairs) {
        for (const QChar c : pair.first) {
            if (c.unicode() <= 255) {
                entry.key_chars[c.unicode() >> 6] |= quint64(1) << (c.unicode() & 63);
            }
        }
    }
}

// The templates filled last, read once each. A template's text is shared, not copied, by every fill,
// so one held here is the same unchanged text while its data pointer matches.
const zv_build_template& held_template(const QString& text, const QList<QPair<QString, QString>>& pairs)
{
    struct s_held
    {
        QString text;
        QStringList keys;
        zv_build_template read;
    };
    thread_local std::array<s_held, 32> held;
    thread_local int next_slot = 0;
    const auto same_keys = [&](const QStringList& keys) {
        if (keys.size() != pairs.size()) {
            return false;
        }
        for (int i = 0; i < keys.size(); ++i) {
            if (keys.at(i) != pairs.at(i).first) {
                return false;
            }
        }
        return true;
    };
    for (const s_held& entry : held) {
        if (entry.text.constData() == text.constData() && entry.text.size() == text.size() &&
            same_keys(entry.keys)) {
            return entry.read;
        }
    }
    s_held& entry = held[size_t(next_slot)];
    next_slot = (next_slot + 1) % int(held.size());
    entry.text = text;
    entry.keys.clear();
    for (const auto& pair : pairs) {
        entry.keys.append(pair.first);
    }
    entry.read = zv_build_template(text, entry.keys);
    return entry.read;
}

} // namespace

bool zv_build_text::key_places(const QString& text, const QStringList& keys, QVector<QPair<int, int>>& places)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString& key : keys) {
        pairs.append({key, QString()});
    }
    QVector<s_placeholder_hit> hits;
    places.clear();
    if (pairs.isEmpty()) {
        return true;
    }
    if (!find_hits(text, pairs, hits)) {
        return false;
    }
    for (const s_placeholder_hit& hit : hits) {
        places.append({hit.position, hit.pair});
    }
    return true;
}

// Finds each pair's occurrences in the original text once and builds the result once. That equals
// replacing pair by pair unless occurrences of two keys overlap or an inserted value, with the text
// beside it, forms a later key; in those cases the replaces run in sequence.
void zv_build_text::replace_in_order(QString& text, const QList<QPair<QString, QString>>& pairs)
{
    if (!text.isDetached() && !pairs.isEmpty()) {
        // A shared template, filled again and again.
        const zv_build_template& read = held_template(text, pairs);
        QVarLengthArray<QStringView, 32> values;
        for (const auto& pair : pairs) {
            values.append(pair.second);
        }
        QString filled;
        read.fill_into(filled, values.constData(), int(values.size()));
        text = std::move(filled);
        return;
    }
    thread_local s_found_places scratch;
    find_places(scratch, text, pairs);
    const s_found_places& places = scratch;
    if (!places.found) {
        replace_in_sequence(text, pairs);
        return;
    }
    const QVector<s_placeholder_hit>& hits = places.hits;
    if (hits.isEmpty()) {
        return;
    }
    // For each pair, the later keys its value may form (bit per key; more than 64 pairs: all of them).
    const quint64* key_chars = places.key_chars;
    QVarLengthArray<quint64, 32> forms(pairs.size());
    QVarLengthArray<bool, 32> checked(pairs.size());
    std::fill(checked.begin(), checked.end(), false);
    int length = int(text.size());
    bool any_forms = false;
    for (const s_placeholder_hit& hit : hits) {
        const QPair<QString, QString>& pair = pairs.at(hit.pair);
        length += int(pair.second.size() - pair.first.size());
        if (!checked[hit.pair]) {
            checked[hit.pair] = true;
            forms[hit.pair] = 0;
            if (!pair.second.isEmpty() &&
                std::none_of(pair.second.constBegin(), pair.second.constEnd(), [&](QChar c) {
                    return c.unicode() > 255 ||
                           (key_chars[c.unicode() >> 6] & (quint64(1) << (c.unicode() & 63)));
                })) {
                continue;
            }
            for (int later = hit.pair + 1; later < pairs.size(); ++later) {
                if (zv_build_text::may_form(pair.second, pairs.at(later).first)) {
                    if (later >= 64) {
                        replace_in_sequence(text, pairs);
                        return;
                    }
                    forms[hit.pair] |= quint64(1) << later;
                    any_forms = true;
                }
            }
        }
    }
    QString result;
    result.reserve(length);
    const QStringView source(text);
    int from = 0;
    QVarLengthArray<int, 64> starts;
    for (const s_placeholder_hit& hit : hits) {
        const QPair<QString, QString>& pair = pairs.at(hit.pair);
        result.append(source.mid(from, hit.position - from));
        starts.append(int(result.size()));
        result.append(pair.second);
        from = hit.position + int(pair.first.size());
    }
    result.append(source.mid(from));
    // Where a value may form a later key, look at the text around it as it stands when that value goes
    // in: the original text, the values of the pairs up to its own, and the keys of the later ones.
    const auto piece = [&](int h, int step) -> const QString& {
        const QPair<QString, QString>& pair = pairs.at(hits[h].pair);
        return hits[h].pair <= step ? pair.second : pair.first;
    };
    for (int h = 0; any_forms && h < hits.size(); ++h) {
        const int step = hits[h].pair;
        const quint64 later_keys = forms[step];
        if (later_keys == 0) {
            continue;
        }
        int reach = 0;
        for (int later = step + 1; later < pairs.size(); ++later) {
            if ((later_keys & (quint64(1) << later)) != 0) {
                reach = qMax(reach, int(pairs.at(later).first.size()) - 1);
            }
        }
        QString left;
        for (int n = h, at = hits[h].position; int(left.size()) < reach;) {
            const int gap_start =
                n > 0 ? hits[n - 1].position + int(pairs.at(hits[n - 1].pair).first.size()) : 0;
            left.prepend(source.mid(gap_start, at - gap_start));
            if (n == 0) {
                break;
            }
            --n;
            left.prepend(piece(n, step));
            at = hits[n].position;
        }
        QString right;
        for (int n = h, at = hits[h].position + int(pairs.at(step).first.size());
             int(right.size()) < reach;) {
            const int gap_end = n + 1 < hits.size() ? hits[n + 1].position : int(source.size());
            right.append(source.mid(at, gap_end - at));
            if (n + 1 >= hits.size()) {
                break;
            }
            ++n;
            right.append(piece(n, step));
            at = hits[n].position + int(pairs.at(hits[n].pair).first.size());
        }
        left = left.right(reach);
        const QString local = left + pairs.at(step).second + right.left(reach);
        const int value_size = int(pairs.at(step).second.size());
        for (int later = step + 1; later < pairs.size(); ++later) {
            if ((later_keys & (quint64(1) << later)) == 0) {
                continue;
            }
            // Only occurrences that take in part of the value (or, for an empty value, its place).
            const QString& key = pairs.at(later).first;
            const int key_reach = int(key.size()) - 1;
            const int from = qMax(0, int(left.size()) - key_reach);
            const int to = qMin(int(local.size()), int(left.size()) + value_size + key_reach);
            const QStringView window = QStringView(local).mid(from, to - from);
            if (window.size() >= key.size() &&
                std::search(window.begin(), window.end(), key.constBegin(), key.constEnd()) != window.end()) {
                replace_in_sequence(text, pairs);
                return;
            }
        }
    }
    text = std::move(result);
}

QStringList zv_build_text::list_entries(const QString& list_template)
{
    return list_template.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void zv_build_text::apply_replacements(QString& text, const QStringList& entries)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() >= 2) {
            pairs.append({parts.at(0), parts.at(1)});
        }
    }
    replace_in_order(text, pairs);
}

void zv_build_text::remove_declarations(QString& text, const QStringList& names)
{
    for (const QString& name : names) {
        const int start = text.indexOf(QLatin1String("var ") + name);
        if (start < 0) {
            continue;
        }
        const int end = text.indexOf(QLatin1Char('}'), start);
        if (end >= 0) {
            text.remove(start, end - start + 1);
        }
    }
}

QStringList zv_build_text::scrambled_names(int count)
{
    const int divisor = 2147483647 / (500 + count);
    QSet<int> drawn;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        int k = 0;
        do {
            k = int(zv_random::generate()) / divisor + 3;
        } while (drawn.contains(k));
        drawn.insert(k);
        names.append(QLatin1Char('c') + QString::number(k));
    }
    return names;
}

void zv_build_text::rename(QString& text, const QStringList& names, const QStringList& new_names)
{
    for (int i = 0; i < names.size() && i < new_names.size(); ++i) {
        text.replace(names.at(i), new_names.at(i));
    }
}

QString zv_build_text::strip_comments(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) {
        line = line.trimmed();
        const int comment = line.indexOf(QLatin1String("//"));
        if (comment >= 0) {
            line.truncate(comment);
        }
    }
    QString result = lines.join(QLatin1Char('\n'));
    while (result.contains(QLatin1String("\n\n"))) {
        result.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    }
    return result;
}
