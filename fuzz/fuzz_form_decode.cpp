// Decodes arbitrary requests, as they stand and behind the head of a multipart or url-encoded post:
// nothing may crash or read out of range.
#include "zv_string.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const zv_string decoder;
    decoder.process_form(input);
    decoder.process_form(QStringLiteral("POST /end_exam.html HTTP/1.1\r\nContent-Type: multipart/form-data; "
                                        "boundary=--B\r\n\r\n") +
                         input);
    decoder.process_form(
        QStringLiteral(
            "POST /end_exam.html HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n") +
        input);
    return 0;
}
