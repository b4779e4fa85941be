// Marks attempts made of arbitrary screen lists, published screen data and answer data, selects screens
// from arbitrary screen data, and writes the results as a stored record: nothing may crash or read out
// of range. The input holds the screen list, the screen data and the answer data, separated by byte 1.
#include "zv_exam_calc.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), int(size)).split('\x01');
    s_individual_result attempt;
    attempt.screen_number_list = QString::fromUtf8(parts.value(0));
    attempt.screens_info = zv_string(QString::fromUtf8(parts.value(1)));
    attempt.result = zv_string(QString::fromUtf8(parts.value(2)));
    attempt.content_record = zv_string(QStringLiteral("<name>Fuzz</name>"));
    attempt.internal_exam_status = 1;
    attempt.ruid = QStringLiteral("r-fuzz");
    attempt.end_time = 20261216120000;

    zv_exam_calc engine(nullptr);
    engine.calc_result(false, attempt, s_user_details());
    engine.prepare_for_database(attempt);
    engine.prepare_for_logging(attempt, QString(), QString(), QString(), QString(), QStringLiteral("yyyy"));
    engine.select_screens(attempt);
    return 0;
}
