// Feeds arbitrary typed text through the store and read path of typed text: the stored form reads back
// exactly and holds no angle bracket; a record holding it keeps its other elements; a text item's
// markup made from the typed lines holds no tag but its own markers, sits whole in an object of a
// screen record, and what the editor reads back from it is stored and read again unchanged. Each line
// as a menu's or a field's answer reads back as typed (normalised) from the stored list, which keeps
// its entries and sits whole in the object, and the marking engine meets the answer published in the
// stored form by the text it came from.
#include <QApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zv_exam_calc_run.h"
#include "zv_graphics_text_item.h"
#include "zv_marking_format.h"
#include "zv_marks_array.h"
#include "zv_string.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

namespace {

void check(bool holds)
{
    if (!holds)
        abort();
}

QString without_markers(QString markup)
{
    for (const char* marker : {"<zvb>", "<zvs>", "<zvf>"})
        markup.remove(QLatin1String(marker));
    return markup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    const QString stored = zv_string::stored_text(typed);
    check(zv_string::typed_text(stored) == typed);
    check(!stored.contains(QLatin1Char('<')) && !stored.contains(QLatin1Char('>')));

    zv_string record(QStringLiteral("<zvid>r1</zvid><c_type>1</c_type>"));
    record.set(QStringLiteral("name"), stored);
    check(zv_string::typed_text(record.get_string(QStringLiteral("name"))) == typed);
    check(record.get_string(QStringLiteral("zvid")) == QLatin1String("r1"));
    check(record.get_int(QStringLiteral("c_type"), -1) == 1);

    // The text as an author's paragraphs in the in-place editor.
    QTextDocument document;
    document.setPlainText(typed);
    const QString markup = zv_graphics_text_item::zvml_from_document(&document);
    check(!without_markers(markup).contains(QLatin1Char('<')) &&
          !without_markers(markup).contains(QLatin1Char('>')));

    zv_string screen(QStringLiteral("<zvid>s1</zvid><object_list><zv_object-1><otype>1</otype></zv_object-1>"
                                    "<zv_object-2><otype>2</otype></zv_object-2></object_list>"));
    screen.set(QStringLiteral("object_list.zv_object-1.zvml"), markup);
    const zv_string objects(screen.get_string(QStringLiteral("object_list")));
    check(zv_string(objects.get_string(QStringLiteral("zv_object-1"))).get_string(QStringLiteral("zvml")) ==
          markup);
    check(zv_string(objects.get_string(QStringLiteral("zv_object-2"))).get_int(QStringLiteral("otype"), 0) ==
          2);

    zv_string settings;
    const zv_text_edit_load load = zv_graphics_text_item::load_for_editing(markup, {}, settings);
    QTextDocument again;
    again.setPlainText(load.plain_text);
    const QString stored_again = zv_graphics_text_item::zvml_from_document(&again);
    check(zv_graphics_text_item::load_for_editing(stored_again, {}, settings).plain_text == load.plain_text);

    // Each line an answer typed into its row, then the list stored in the object.
    const QStringList lines = typed.split(QLatin1Char('\n')).mid(0, zv_marks_array::max_entries);
    QString marks_array;
    for (int row = 0; row < lines.size(); ++row)
        marks_array = zv_marks_array::write_row_answer(marks_array, row, lines.at(row));
    screen.set(QStringLiteral("object_list.zv_object-2.marks_array"), marks_array);
    const zv_string answer_object(zv_string(screen.get_string(QStringLiteral("object_list")))
                                      .get_string(QStringLiteral("zv_object-2")));
    check(answer_object.get_string(QStringLiteral("marks_array")) == marks_array);
    check(answer_object.get_int(QStringLiteral("otype"), 0) == 2);
    const QList<zv_marks_array::s_answer_entry> entries = zv_marks_array::read_entries(marks_array, false);
    check(entries.size() == lines.size());
    for (int row = 0; row < lines.size(); ++row)
        check(entries.at(row).answer == zv_marks_array::normalised_answer(lines.at(row)));

    // An answer that starts with "[CS]" is the mark of a case-sensitive one. The accepted answer and
    // the typed one each drop a double quote at either end, so the accepted one is the text itself.
    const QString given = zv_marking::normalised_answer(typed);
    const QString accepted = typed.simplified();
    if (!given.isEmpty() && !given.startsWith(QLatin1String("[CS]")) &&
        !accepted.startsWith(QLatin1String("[CS]"))) {
        const QStringList correct{QStringLiteral(" "), QStringLiteral(" "), zv_string::stored_text(accepted)};
        check(zv_marking::field_mark(zv_marking::field_text, typed, {0, -1, 100}, correct).mark == 100);
    }
    return 0;
}
