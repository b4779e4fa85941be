// What the picture, link and playback tests share: the interface texts the items read, answers of the
// dialog seam recorded in order, the installation pictures (read from the build tree's Resources) and
// pictures made as files of a given size.
#pragma once

#include "zv_modal.h"
#include "zv_test_screen.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

// The settings text of the tests: the interface texts of the screen items and a start folder.
inline QString zv_media_settings(const QString& extra = QString())
{
    QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/screen.txt"));
    if (!texts.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(texts.readAll()) +
           QStringLiteral("<application_title>Editor</application_title>"
                          "<last_import_dir>/elsewhere</last_import_dir>") +
           extra;
}

// The items find the installation pictures through "../Resources/" from the program folder.
inline bool zv_enter_program_folder()
{
    return QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
}

inline QByteArray zv_png_bytes(int width, int height, QColor colour = QColor(200, 40, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool zv_write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Records every dialog the code under test asks for and answers each with the next queued answer.
struct zv_modal_recorder
{
    QList<s_modal_request> requests;
    QList<s_modal_answer> answers;

    void install()
    {
        zv_modal::set_handler([this](const s_modal_request& request) {
            requests.append(request);
            return answers.isEmpty() ? s_modal_answer() : answers.takeFirst();
        });
    }
    void choose_file(const QString& path)
    {
        s_modal_answer answer;
        answer.paths = QStringList{path};
        answers.append(answer);
    }
    ~zv_modal_recorder() { zv_modal::set_handler(nullptr); }
};
