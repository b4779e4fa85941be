// Builds a form field of every kind from an arbitrary specification record and shows an arbitrary
// value in it: a damaged record or value must give a working control, never a crash. The input's first
// byte picks the kind; the rest is the record, then "\n--\n", then the value.
#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <cstddef>
#include <cstdint>

#include "zv_widget.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64 * 1024)
        return 0;
    const int kind = 1 + data[0] % 16;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const int split = input.indexOf(QLatin1String("\n--\n"));
    const QString record = split < 0 ? input : input.left(split);
    const QString value = split < 0 ? QString() : input.mid(split + 4);

    QWidget page;
    zv_widget field;
    field.initialize(&page, e_zvw(kind), record, "fuzzed");
    field.m_settings = zv_string(value);
    field.m_date_format = QStringLiteral("dd/MM/yyyy hh:mm");
    field.set(QStringLiteral("</change>"), value, QStringLiteral("e"), 10);
    field.set(QStringLiteral("key"), value, QStringLiteral("check_for_tags"), -20);
    field.populate(value.split(QLatin1Char('\n')), QStringLiteral("zvid"));
    field.add_item(QStringLiteral("id"), value);
    field.item_name_change(value, value);
    field.show_just_these_options(value, record, 4);
    field.disable(true);
    field.hide(2);
    field.clear();
    return 0;
}
