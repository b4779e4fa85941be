/*
 * Turns stored values into the text that pages and scripts take, and fills placeholders in
 * templates. Filling starts at the two replace_in_order functions. A text that shares its
 * characters with another holder goes through held_template, which keeps 32 read templates per
 * thread. A text of its own is scanned by find_hits and rebuilt in one pass, or handed to
 * fill_in_turn when keys overlap or some values are template text themselves. What stays between
 * calls is the thread's template slots and its scratch list of hits, so filling needs no lock. The
 * remaining functions work on their arguments alone, apart from the random draw in
 * scrambled_names.
 */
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
    // The cut is made in long long, before the narrowing to int: 5000000000 becomes 10000000
    // instead of wrapping round.
    return int(qBound(-limit, value, limit));
}

int zv_build_text::bounded_int(const zv_string& record, const QString& key, long long fallback)
{
    // The fallback passes through the same cut, so a caller gets no number beyond the limit even
    // from its own default.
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

// The digits come out lowest first, so they are written from the end of chars backwards, and from
// ends at the first character, where view() starts. For -42 the buffer gets "2", "4", "-" and from
// goes from 24 to 21. The longest value has 20 characters, which the 24 places hold.
zv_build_text::s_number::s_number(long long value)
{
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // The test stands at the end so that 0 still writes one digit.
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
    // toString copies the characters out, which is needed because the s_number lives only until
    // the end of this statement.
    return s_number(value).view().toString();
}

int zv_build_text::hundredths(double value)
{
    // The same reading as the editor's preview marking: the decimal as typed, so 1.15 is 115.
    return int(qBound(-2147483647LL, zv_numbers::truncated_hundredths(value), 2147483647LL));
}

// Items go in as they are, so an item meant as a script string has to arrive already quoted. The
// size counts two brackets and one comma fewer than the items: "1" and "22" need 2 + 1 + 3 = 6
// characters for "[1,22]". The qMax keeps an empty list at 2 and not 1.
QString zv_build_text::array_literal(const QStringList& items)
{
    // Made in one piece: the lists are many and short.
    qsizetype size = 2 + qMax(qsizetype(0), qsizetype(items.size()) - 1);
    for (const QString& item : items) {
        size += item.size();
    }
    QString text;
    text.reserve(int(size));
    text += QLatin1Char('[');
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(',');
        }
        text += items.at(i);
    }
    text += QLatin1Char(']');
    return text;
}

// The replacements one after another put in no character that an earlier or later one looks for, so
// one walk over the characters gives what they give.
QString zv_build_text::script_string(QString text)
{
    const QChar* const chars = text.constData();
    const int size = int(text.size());
    // A "<" counts only when a "/" follows, so a lone "<" stays as it is; the check of at + 1
    // keeps the look-ahead inside the text.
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
    // Nothing to escape: the given string goes back without a new one being built.
    if (first == size) {
        return text;
    }
    QString escaped;
    // Room for about one escape in four of the remaining characters. It is only an estimate;
    // append grows the string when there are more.
    escaped.reserve(size + (size - first) / 4 + 8);
    escaped.append(chars, first);
    for (int at = first; at < size; ++at) {
        const QChar c = chars[at];
        if (!special(at)) {
            escaped.append(c);
        } else if (c == QLatin1Char('<')) {
            // Only the "<" is handled here; its "/" follows as an ordinary character in the next
            // step, giving "<\/". A script reads that as "</", while the HTML parser sees no
            // closing tag inside the script.
            escaped.append(QLatin1String("<\\"));
        } else {
            escaped.append(QLatin1Char('\\'));
            // CR and LF have to become letters, since a raw line break would end the quoted
            // string; a quote or backslash simply follows its own backslash.
            escaped.append(c == QLatin1Char('\r')   ? QLatin1Char('r')
                           : c == QLatin1Char('\n') ? QLatin1Char('n')
                                                    : c);
        }
    }
    return escaped;
}

// Takes "5", "-1.5", "5." and ".5"; "1e3", "1,5" and an empty text give "0". Trimming comes first
// because "$" would also match before a last line feed, and because the trimmed text is what is
// returned.
QString zv_build_text::script_number(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    return decimal.match(trimmed).hasMatch() ? trimmed : QStringLiteral("0");
}

QString zv_build_text::quoted(const QString& text)
{
    const QString inner = script_string(text);
    QString out;
    out.reserve(int(inner.size()) + 2);
    out += QLatin1Char('\'');
    out += inner;
    out += QLatin1Char('\'');
    return out;
}

QString zv_build_text::element_id(QString object_id)
{
    // "zv_object" holds no "-": its places are the same before and after the removal.
    const QStringView prefix(u"zv_object");
    const QChar* const chars = object_id.constData();
    const int size = int(object_id.size());
    // Without a "z" or a "-" there is nothing to shorten or remove, so the string goes back
    // unchanged.
    if (std::none_of(chars, chars + size,
                     [](QChar c) { return c == QLatin1Char('z') || c == QLatin1Char('-'); })) {
        return object_id;
    }
    QString id;
    id.reserve(size);
    for (int at = 0; at < size;) {
        // The whole prefix is stepped over at once and "zv" written for it: "zv_object12-3"
        // becomes "zv123". A "z" that does not start the prefix is copied like other characters.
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
    // The minus after a colon is parked under a marker that holds no "-" itself, so the removal on
    // the next line cannot take it. "zv_object5-2:-10" goes through "zv5-2:-10" and
    // "zv52zv_special_minus10" to "zv52:-10". The marker has to be set before the removal and
    // turned back after it.
    selection.replace(QLatin1String(":-"), QLatin1String("zv_special_minus"));
    selection.remove(QLatin1Char('-'));
    selection.replace(QLatin1String("zv_special_minus"), QLatin1String(":-"));
    return selection;
}

bool zv_build_text::is_plain_id(const QString& id)
{
    // Letters, digits and "_" to the very end: a last line feed would reach file names and break the
    // scripts' quoted strings.
    const qsizetype size = id.size();
    if (size == 0) {
        return false;
    }
    const QChar* const text = id.constData();
    // The ranges are compared by code, so letters and digits outside ASCII are refused, which
    // QChar's own letter test would accept.
    return std::all_of(text, text + size, [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    });
}

// A PNG file starts with one non-text byte before its "PNG", hence place 1, while "GIF" stands at
// the very start. Data that matches neither, empty data included, is named ".jpg".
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
    // A "<" marks pasted markup; a text without one is taken as the link itself.
    if (source.contains(QLatin1Char('<'))) {
        static const QRegularExpression tag(QStringLiteral("<\\s*([a-zA-Z]+)"));
        static const QRegularExpression src(
            QStringLiteral("\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch opened = tag.match(source);
        // The first tag in the markup alone decides between the two elements; the comparison
        // ignores case, so "<IFRAME" counts too.
        if (opened.hasMatch() &&
            opened.captured(1).compare(QLatin1String("iframe"), Qt::CaseInsensitive) == 0)
            element = QStringLiteral("iframe");
        const QRegularExpressionMatch found = src.match(source);
        if (!found.hasMatch())
            return QString();
        // Only one of the three groups (double-quoted, single-quoted, bare) can have matched and
        // the others are empty, so joining them gives the value. Of the escapes that follow,
        // "&amp;" must come last: "&amp;lt;" then becomes "&lt;", not "<".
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
    // A relative address such as "clips/a.mp4" has no scheme and passes. With a scheme, only http
    // and https go on, in upper or lower case.
    if (source.isEmpty() ||
        (named.hasMatch() && named.captured(1).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
         named.captured(1).compare(QLatin1String("https"), Qt::CaseInsensitive) != 0))
        return QString();
    const bool video = element == QLatin1String("video");
    // The source was unescaped above, so toHtmlEscaped escapes it exactly once here, and a double
    // quote in it cannot end the src attribute.
    return QLatin1Char('<') + element + QStringLiteral(" src=\"") + source.toHtmlEscaped() +
           QStringLiteral("\" width=\"") + QString::number(qMax(0, width)) + QStringLiteral("\" height=\"") +
           QString::number(qMax(0, height)) +
           (video ? QStringLiteral("\" controls></") : QStringLiteral("\"></")) + element + QLatin1Char('>');
}

// "a<zvs>b<zvb>c" gives "b" and "c", each with a line feed: the first paragraph is cut after its
// last "<zvs>", the second has none and is taken whole. A text without "<zvb>" is one paragraph,
// so even an empty input ends in a line feed.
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
    // simplified also turns the line feeds between paragraphs into single spaces, so the result is
    // one line.
    return zvml_runs(zvml).simplified();
}

namespace {

// One occurrence of a key: where it starts in the text and the index of its pair in the caller's
// list.
struct s_placeholder_hit
{
    int position;
    int pair;
};

// The places of the keys in text, in order; false where two keys overlap (the order then matters).
bool find_hits(const QString& text, const QVector<QPair<QString, QString>>& pairs,
               QVector<s_placeholder_hit>& hits)
{
    // One scan over the text: at each place, the keys that match there.
    // A key found inside the last hit of the same key is the skipped overlap a replace skips too; any
    // other two hits that overlap make the order matter.
    // Keys go into buckets by their first three characters (shorter keys are tried everywhere).
    const auto bucket_of = [](const QChar* c) {
        // Reads three characters, so it may be called only where three are there. The mask gives 0
        // to 63, one number per bucket; different keys can share a bucket, which is why try_key
        // still compares the whole key.
        return (c[0].unicode() * 31u + c[1].unicode() * 7u + c[2].unicode()) & 63u;
    };
    QVarLengthArray<int, 8> buckets[64];
    QVarLengthArray<int, 4> short_keys;
    for (int p = 0; p < pairs.size(); ++p) {
        const QString& key = pairs.at(p).first;
        // An empty key would match everywhere. The false sends replace_in_order to fill_in_turn,
        // which passes over such a key.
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
        // end is where the last hit stops. With key "aa" in "aaa", the match at 1 lies inside the
        // hit at 0 and belongs to the same key, so it is skipped. With "ab" and "bc" in "abc", the
        // match at 1 belongs to another key and the scan gives up. A key listed twice also ends
        // here, since its second index differs from last_pair.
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
    // Narrows common to the length of the start that all keys share: "$name$" and "$size$" leave
    // 1. The qMin keeps the comparison inside the shorter key. The first pair is read without a
    // check, so callers must not pass an empty list.
    for (const auto& pair : pairs) {
        const QString& key = pair.first;
        const QString& first_key = pairs.at(0).first;
        common = int(std::mismatch(first_key.constBegin(),
                                   first_key.constBegin() + qMin(common, int(key.size())), key.constBegin())
                         .first -
                     first_key.constBegin());
    }
    const QStringMatcher prefix(pairs.at(0).first.left(common));
    // With no shared start every place is tried. Otherwise indexIn gives the next candidate or -1,
    // and either -1 or reaching size ends the loop.
    const auto next = [&](int from) { return common == 0 ? from : int(prefix.indexIn(text, from)); };
    for (int at = next(0); at >= 0 && at < size; at = next(at + 1)) {
        for (const int p : short_keys) {
            if (!try_key(at, p)) {
                return false;
            }
        }
        // bucket_of needs three characters from here on; nearer the end no key from the buckets
        // would fit anyway.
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

// The places of the keys in a text.
struct s_found_places
{
    QVector<s_placeholder_hit> hits;
    bool found = false;
};

void find_places(s_found_places& entry, const QString& text, const QVector<QPair<QString, QString>>& pairs)
{
    // The entry is used again from call to call, so the hits of the last text have to go first.
    // When found is false, hits may hold the part found before the overlap and must not be used.
    entry.hits.clear();
    entry.found = find_hits(text, pairs, entry.hits);
}

// The templates filled last, read once each. A template's text is shared, not copied, by every fill,
// so one held here is the same unchanged text while its data pointer matches.
const zv_build_template& held_template(const QString& text, const QVector<QPair<QString, QString>>& pairs)
{
    struct s_held
    {
        QString text;
        QStringList keys;
        zv_build_template read;
    };
    // Each thread has its own slots. The returned reference stays good until its slot is filled
    // anew, so it is meant for use at once and not for keeping.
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
        // The slot's own share of the text keeps the characters from being freed, so another text
        // cannot turn up at the same address while the slot holds it. A slot not yet used has no
        // keys and so cannot match a list that has some.
        if (entry.text.constData() == text.constData() && entry.text.size() == text.size() &&
            same_keys(entry.keys)) {
            return entry.read;
        }
    }
    s_held& entry = held[size_t(next_slot)];
    // The slots are taken in turn, 31 followed by 0, so a miss overwrites the one filled longest
    // ago, however often it was used.
    next_slot = (next_slot + 1) % int(held.size());
    entry.text = text;
    entry.keys.clear();
    for (const auto& pair : pairs) {
        entry.keys.append(pair.first);
    }
    entry.read = zv_build_template(text, entry.keys);
    return entry.read;
}

// A shared template, filled again and again: read once, then filled from its parts.
void fill_held(QString& text, const QVector<QPair<QString, QString>>& pairs, quint64 template_values)
{
    const zv_build_template& read = held_template(text, pairs);
    // The values are views into pairs, in the order in which the keys were read, so value i
    // belongs to key i; no value is copied before the fill.
    QVarLengthArray<QStringView, 32> values;
    for (const auto& pair : pairs) {
        values.append(pair.second);
    }
    QString filled;
    read.fill_into(filled, values.constData(), int(values.size()), template_values);
    text = std::move(filled);
}

} // namespace

bool zv_build_text::key_places(const QString& text, const QStringList& keys, QVector<QPair<int, int>>& places)
{
    QVector<QPair<QString, QString>> pairs;
    for (const QString& key : keys) {
        pairs.append({key, QString()});
    }
    QVector<s_placeholder_hit> hits;
    // Cleared before the first return, so the caller finds no places left from before when there
    // are no keys or when two overlap.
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

// With keys "<A>" and "<B>", values "<B>" and "2" and the text "<A><B>", the result is "<B>2": the
// first value is closed to the second key. With bit 0 of template_values set that value stays open
// and the result is "22". The pieces are views, so the text and the values must stay alive and
// unchanged during the call, and values must hold count entries.
QString zv_build_text::fill_in_turn(QStringView text, const QStringList& keys, const QStringView* values,
                                    int count, quint64 template_values)
{
    // The text as pieces: template text (the given one, or a value that is a piece of the template
    // set) that later keys are looked for in, or a value that goes in as it is.
    struct s_piece
    {
        QStringView text;
        bool open;
    };
    QVector<s_piece> pieces{{text, true}};
    QVector<s_piece> next;
    for (int k = 0; k < qMin(count, int(keys.size())); ++k) {
        const QString& key = keys.at(k);
        // An empty key is found again at the same place without moving on, and the search below
        // would not end.
        if (key.isEmpty()) {
            continue;
        }
        // The mask has 64 bits and a shift by 64 or more is undefined, so values from index 64 on
        // are closed.
        const s_piece value{values[k], k < 64 && (template_values >> k & 1) != 0};
        next.clear();
        for (const s_piece& piece : qAsConst(pieces)) {
            // A closed piece is carried over unsearched, in its place in the order. As each piece
            // is searched alone, a key cannot be formed from the end of one and the start of the
            // next.
            if (!piece.open) {
                next.append(piece);
                continue;
            }
            int from = 0;
            for (int at = int(piece.text.indexOf(key)); at >= 0; at = int(piece.text.indexOf(key, from))) {
                if (at > from) {
                    next.append({piece.text.mid(from, at - from), true});
                }
                next.append(value);
                from = at + int(key.size());
            }
            // The rest after the last match, or the whole piece when the key is not in it; empty
            // rests are dropped.
            if (from < piece.text.size()) {
                next.append({piece.text.mid(from), true});
            }
        }
        pieces.swap(next);
    }
    QString filled;
    for (const s_piece& piece : qAsConst(pieces)) {
        filled.append(piece.text);
    }
    return filled;
}

void zv_build_text::replace_in_order(QString& text, const QVector<QPair<QString, QString>>& pairs,
                                     quint64 template_values)
{
    // A text that is not detached shares its characters with another holder, the mark of a
    // template that will be filled again, so reading it into a slot pays off. A text of its own is
    // filled directly and takes no slot from the templates.
    if (!pairs.isEmpty() && !text.isDetached()) {
        fill_held(text, pairs, template_values);
        return;
    }
    QStringList keys;
    QVarLengthArray<QStringView, 32> values;
    for (const auto& pair : pairs) {
        keys.append(pair.first);
        values.append(pair.second);
    }
    text = fill_in_turn(text, keys, values.constData(), int(values.size()), template_values);
}

void zv_build_text::replace_all(QString& text, const QStringMatcher& key, const QString& value)
{
    const int key_size = int(key.pattern().size());
    // An empty pattern would be found without moving on in the loop below, so QString's own
    // replace takes this case.
    if (key_size == 0) {
        text.replace(key.pattern(), value);
        return;
    }
    const QChar* const source = text.constData();
    const int size = int(text.size());
    QVarLengthArray<int, 8> places;
    // The search goes on behind the found key, so places do not overlap: "aa" in "aaa" is found
    // once.
    for (int at = key.indexIn(source, size, 0); at >= 0; at = key.indexIn(source, size, at + key_size)) {
        places.append(at);
    }
    if (places.isEmpty()) {
        return;
    }
    QString result;
    // The exact final size, as the copies below write through a bare pointer and must fill it
    // completely. "a--b--c" with "--" replaced by "+" needs 7 + 2 * (1 - 2) = 5 characters.
    result.resize(size + int(places.size()) * (int(value.size()) - key_size));
    QChar* to = result.data();
    int from = 0;
    for (const int at : places) {
        to = std::copy(source + from, source + at, to);
        to = std::copy(value.begin(), value.end(), to);
        from = at + key_size;
    }
    std::copy(source + from, source + size, to);
    // source points into the old characters of text, so text may be replaced only after the last
    // copy.
    text = std::move(result);
}

// Finds each pair's occurrences in the original text once and builds the result once; where the
// occurrences of two keys overlap, the keys are replaced in turn in what is left of the text.
void zv_build_text::replace_in_order(QString& text, const QVector<QPair<QString, QString>>& pairs)
{
    // Also keeps an empty list away from find_hits, which reads the first pair.
    if (pairs.isEmpty()) {
        return;
    }
    if (!text.isDetached()) {
        fill_held(text, pairs, 0);
        return;
    }
    thread_local s_found_places scratch;
    find_places(scratch, text, pairs);
    const s_found_places& places = scratch;
    // text is still detached here, so this call goes on to fill_in_turn and does not come back
    // through the slots.
    if (!places.found) {
        zv_build_text::replace_in_order(text, pairs, 0);
        return;
    }
    const QVector<s_placeholder_hit>& hits = places.hits;
    if (hits.isEmpty()) {
        return;
    }
    int length = int(text.size());
    // Each hit adds the difference between value and key: "x<A>y" with a value of five characters
    // comes to 5 + 2 = 7.
    for (const s_placeholder_hit& hit : hits) {
        const QPair<QString, QString>& pair = pairs.at(hit.pair);
        length += int(pair.second.size() - pair.first.size());
    }
    QString result;
    result.reserve(length);
    const QStringView source(text);
    int from = 0;
    // Hits come in rising position and do not overlap, so from only moves forward and each stretch
    // between two hits is copied once.
    for (const s_placeholder_hit& hit : hits) {
        const QPair<QString, QString>& pair = pairs.at(hit.pair);
        result.append(source.mid(from, hit.position - from));
        result.append(pair.second);
        from = hit.position + int(pair.first.size());
    }
    result.append(source.mid(from));
    text = std::move(result);
}

QStringList zv_build_text::list_entries(const QString& list_template)
{
    return list_template.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void zv_build_text::apply_replacements(QString& text, const QStringList& entries)
{
    QVector<QPair<QString, QString>> pairs;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // "a:b" replaces "a" by "b". "a:" has one part left once the empty one is skipped and is
        // passed over, so an entry cannot replace by nothing. Of "a:b:c" the third part is not
        // used.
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
        // The cut ends at the first "}" after the name, so a declaration is expected to hold no
        // inner one. Without a "}" the text stays as it is.
        const int end = text.indexOf(QLatin1Char('}'), start);
        if (end >= 0) {
            text.remove(start, end - start + 1);
        }
    }
}

QStringList zv_build_text::scrambled_names(int count)
{
    // Divides the int range into about 500 more steps than there are names, so numbers are still
    // free when a duplicate has to be drawn again. For 20 names the divisor is 2147483647 / 520 =
    // 4129776.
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
    // Each name is replaced throughout the text, inside longer words too, before the next is
    // looked for, so where one name contains another the longer has to stand first. Names without
    // a partner in the other list are left alone.
    for (int i = 0; i < names.size() && i < new_names.size(); ++i) {
        text.replace(names.at(i), new_names.at(i));
    }
}

// "a=1; // x", an empty line, "// y" and "b" give "a=1; ", a line feed and "b". The blank before
// the comment stays, since trimming is done before the cut.
QString zv_build_text::strip_comments(const QString& text)
{
    // The lines trimmed and cut at "//", joined again, and each run of line breaks closed up into one:
    // in one walk, a break put in only where the last character is none.
    QString result;
    result.reserve(int(text.size()));
    const QChar* const chars = text.constData();
    const int size = int(text.size());
    bool first = true;
    for (int at = 0; at < size; ++at) {
        const int start = at;
        while (at < size && chars[at] != QLatin1Char('\n')) {
            ++at;
        }
        if (at == start) {
            continue;
        }
        // The break belongs before a line, not after it, so a line feed that ends the text is
        // dropped. The isEmpty test keeps the break after a first line that was only a comment,
        // and keeps back from being called on an empty string.
        if (!first && (result.isEmpty() || result.back() != QLatin1Char('\n'))) {
            result += QLatin1Char('\n');
        }
        first = false;
        int from = start;
        int end = at;
        while (from < end && chars[from].isSpace()) {
            ++from;
        }
        while (end > from && chars[end - 1].isSpace()) {
            --end;
        }
        const qsizetype comment = QStringView(chars + from, end - from).indexOf(QLatin1String("//"));
        if (comment >= 0) {
            end = from + int(comment);
        }
        result.append(chars + from, end - from);
    }
    return result;
}
