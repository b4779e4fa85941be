// The frame of local messages between the client and the build program: an enciphered body between
// "<zv_message>" and "</zv_message><zvend>". Named once here, for both programs.
#ifndef ZV_LOCAL_MESSAGE_H
#define ZV_LOCAL_MESSAGE_H

#include <QByteArray>
#include <QString>

namespace zv_local_message {

inline const QString end_marker = QStringLiteral("<zvend>");
inline const QString frame_tag = QStringLiteral("zv_message");

// The frame around an already enciphered body.
inline QByteArray frame(const QByteArray& cipher_text)
{
    return QByteArrayLiteral("<zv_message>") + cipher_text + QByteArrayLiteral("</zv_message><zvend>");
}

} // namespace zv_local_message

#endif // ZV_LOCAL_MESSAGE_H
