// The frame of local messages between the client and the build program: an enciphered body between
// "<zv_message>" and "</zv_message><zvend>". Named once here, for both programs.
#ifndef ZV_LOCAL_MESSAGE_H
#define ZV_LOCAL_MESSAGE_H

#include <QByteArray>
#include <QString>

namespace zv_local_message {

inline const QString end_marker = QStringLiteral("<zvend>");
inline const QString frame_tag = QStringLiteral("zv_message");

// What stands before and after the enciphered body.
inline QByteArray frame_head()
{
    return QByteArrayLiteral("<zv_message>");
}
inline QByteArray frame_tail()
{
    return QByteArrayLiteral("</zv_message><zvend>");
}

// The frame around an already enciphered body.
inline QByteArray frame(const QByteArray& cipher_text)
{
    return frame_head() + cipher_text + frame_tail();
}

} // namespace zv_local_message

#endif // ZV_LOCAL_MESSAGE_H
