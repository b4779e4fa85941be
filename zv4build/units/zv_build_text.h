// Text helpers of the build run: array literals, script strings, short ids, image suffixes, the plain
// text of zvml markup and the preparation of the control scripts. Free functions of the build program.
#ifndef ZV_BUILD_TEXT_H
#define ZV_BUILD_TEXT_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QStringView>
#include <QVector>

class zv_string;
class zv_build_settings;
class zv_build_record;

namespace zv_build_text {

// A whole number from a record brought into the range that the page arithmetic can take without
// overflow: pixels, counts and offsets beyond ten million are cut to it.
int bounded(long long value);
int bounded_int(const zv_string& record, const QString& key, long long fallback);
int bounded_int(const zv_build_settings& settings, const QString& key, long long fallback);
int bounded_int(const zv_build_record& record, const QString& key, long long fallback);
// The decimal text of a whole number, as QString::number gives it (without its locale look-up).
QString number(long long value);
// number(value) held in place, without an allocation.
struct s_number
{
    explicit s_number(long long value);
    QStringView view() const { return QStringView(chars + from, int(sizeof(chars) / sizeof(QChar)) - from); }
    operator QStringView() const { return view(); }

    QChar chars[24];
    int from = 24;
};
// A limit in hundredths, truncated toward zero and bounded like the pixels.
int hundredths(double value);

// "[" + items joined by "," + "]"; "[]" when empty.
QString array_literal(const QStringList& items);
// A text safe between single quotes of a script: "\" first, then "'", CR, LF and "</".
QString script_string(QString text);
// A number as a script reads it: the text when it is a decimal number, else "0".
QString script_number(const QString& text);
// "'" + script_string(text) + "'".
QString quoted(const QString& text);
// An object id as pages name it: "zv_object" to "zv", every "-" removed.
QString element_id(QString object_id);
// A published selection "id" or "id:value" shortened, the minus sign of a value kept.
QString short_selection(QString selection);
// True when the id can stand in a file name, an HTML id and a script string as it is.
bool is_plain_id(const QString& id);
// ".png" when "PNG" first occurs at byte 1, else ".gif" when "GIF" occurs at byte 0, else ".jpg".
QString image_suffix(const QByteArray& image);
// A typed text held in its stored form (zv_string::stored_text) as HTML and as a value of a tagged
// record take it: the stored form itself, with a value stored as typed before that form brought to it.
QString html_text(const QString& stored);
// The element a video's typed link puts into the page: its source (the link itself, or the first "src"
// of an embedding the author pasted) escaped as the "src" of one element of ours, an "iframe" when the
// embedding was one, else a "video". Only web addresses and relative ones are taken; for another
// scheme (javascript:, data:) or no source at all the text is empty. Nothing typed opens an element.
// The element is width x height (a negative size counts as 0); a video carries its controls.
QString video_element(const QString& typed_link, int width, int height);
// Each paragraph's runs after its last "<zvs>" as html_text, each followed by a line feed ("<zvf>"
// removed).
QString zvml_runs(QString zvml);
// zvml_runs with the whitespace simplified.
QString zvml_plain_text(const QString& zvml);
// Every occurrence of each pair's first text by its second, in order, in the text as it was given: a
// value once put in is never searched for a later key, nor does a later key form across it.
void replace_in_order(QString& text, const QVector<QPair<QString, QString>>& pairs);
// What text.replace(key's pattern, value) gives (each place of it, left to right), found with the one
// matcher and made in one piece.
void replace_all(QString& text, const QStringMatcher& key, const QString& value);
// The same where some values are pieces of the template set (bit k of template_values for value k):
// such a value's placeholders are filled by the keys after its own, as the given text's are.
void replace_in_order(QString& text, const QVector<QPair<QString, QString>>& pairs, quint64 template_values);
// replace_in_order of the first count keys by their values, key after key over what is still template
// text.
QString fill_in_turn(QStringView text, const QStringList& keys, const QStringView* values, int count,
                     quint64 template_values = 0);
// The places of the keys in text as (position, key index), in the order of the places; false where two
// keys overlap (the order of the replacements then matters).
bool key_places(const QString& text, const QStringList& keys, QVector<QPair<int, int>>& places);

// Script preparation, in the order the build applies it.
QStringList list_entries(const QString& list_template);
void apply_replacements(QString& text, const QStringList& entries);
void remove_declarations(QString& text, const QStringList& names);
// New names "c" + a distinct number in [3, 503 + n) for the n names, drawn from zv_random.
QStringList scrambled_names(int count);
void rename(QString& text, const QStringList& names, const QStringList& new_names);
QString strip_comments(const QString& text);

} // namespace zv_build_text

#endif // ZV_BUILD_TEXT_H
