/*
 * Loads, removes and shows the logo and the icon of the account in the single account view. One
 * button serves both ways: it removes a picture that is there and otherwise opens a file dialog. A
 * chosen file is read and checked, then shown, then queued under the account's zvid. Logos are
 * decoded and, where needed, shrunk or turned into PNG, while icons are limited in size and name
 * but not decoded. The update methods also set the button text and queue nothing themselves.
 */
#include "zv_page_accounts.h"
#include "zv_page_common.h"

#include "zv_modal.h"
#include "zv_text_rules.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using namespace zv_page_common;

namespace {

// In pixels. A picture over either limit is scaled to fit both.
constexpr int max_logo_width = 200;
constexpr int max_logo_height = 90;
// Counts the bytes of the file. A file of exactly 65536 bytes passes and becomes 87384 characters
// of base64 in the queue.
constexpr int max_icon_bytes = 64 * 1024;

// The suffix the station's pages give the logo file: that of the decoded format, never the file
// name's, so that no text of the name reaches the image element.
QString kept_format_suffix(const QByteArray& format)
{
    const QByteArray lower = format.toLower();
    if (lower == "png")
        return QStringLiteral("png");
    if (lower == "jpeg" || lower == "jpg")
        return QStringLiteral("jpg");
    if (lower == "gif")
        return QStringLiteral("gif");
    // An empty suffix makes logo_text write the picture anew as PNG.
    return QString();
}

// False means the file could not be opened, which is logged but not shown by this function. An
// empty file gives true and no bytes, so callers must allow for that.
bool read_file(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        zv_string().log_event(sev_warning, QStringLiteral("Could not open file: ") + path, event_editor);
        return false;
    }
    *bytes = file.readAll();
    return true;
}

} // namespace

// Builds the text stored as logo_data: an image element followed by the file's bytes as base64. An
// empty result has two meanings: for an empty file problem is left alone, and for bytes that
// cannot be decoded it gets the name of a message.
QString zv_page_accounts::logo_text(const QByteArray& file_bytes, QString* problem)
{
    if (file_bytes.isEmpty())
        return QString();
    QBuffer buffer;
    buffer.setData(file_bytes);
    // The reader sees bytes and no file name, so the format comes from the content: a PNG file
    // named logo.jpg is kept with the suffix png.
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull()) {
        if (problem)
            *problem = QStringLiteral("logo_not_a_picture_warning");
        return QString();
    }
    QByteArray bytes = file_bytes;
    QString suffix = kept_format_suffix(format);
    // A small PNG, JPEG or GIF keeps its original bytes, so nothing is lost by encoding it again.
    // Anything else is written as PNG: a picture of 400 by 90 becomes 200 by 45, and a small one
    // in another format keeps its size.
    if (image.width() > max_logo_width || image.height() > max_logo_height || suffix.isEmpty()) {
        if (image.width() > max_logo_width || image.height() > max_logo_height)
            image =
                image.scaled(max_logo_width, max_logo_height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Emptied first, because the original bytes are still in it and the PNG is written to the
        // same array.
        bytes.clear();
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        suffix = QStringLiteral("png");
    }
    const QString quote = QStringLiteral("\"");
    // Width and height are those of the picture after scaling. The flogo_data tag must keep its
    // name, as update_logo reads the bytes back from it.
    return QStringLiteral("<lhtml><img src=") + quote + QStringLiteral("zv_account_logo.") + suffix + quote +
           QStringLiteral(" width=") + quote + QString::number(image.width()) + quote +
           QStringLiteral(" height=") + quote + QString::number(image.height()) + quote +
           QStringLiteral(" border=") + quote + QStringLiteral("0") + quote +
           QStringLiteral("></lhtml><flogo_data>") + QString::fromLatin1(bytes.toBase64()) +
           QStringLiteral("</flogo_data>");
}

void zv_page_accounts::change_logo()
{
    const s_account_details* account = shown_account();
    if (m_filling || !m_logo_label || !m_logo_button || !account)
        return;
    // Copied before the file dialog opens. Events are still handled while the dialog is up, so the
    // account pointer should not be relied on afterwards.
    const QString zvid = account->zvid;
    // The button's text is the state: any text but the load label means a logo is present, and the
    // click removes it. update_logo must therefore set that text whenever the logo changes.
    if (m_logo_button->text() != m_spec.get_string(QStringLiteral("individual_logo_button.label_load"))) {
        update_logo(QString());
        add_change_to_queue(zvid, QStringLiteral("logo_data"), QString());
        return;
    }
    const QString path = zv_modal::open_file_name(
        this, m_spec.get_string(QStringLiteral("individual_logo_button.select_file_title")),
        zv_string().find_folder(folder_desktop),
        m_spec.get_string(QStringLiteral("individual_logo_button.select_file_type")));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (!read_file(path, &bytes))
        return;
    QString problem;
    const QString logo = logo_text(bytes, &problem);
    // An undecodable file brings a message, while an empty one ends here in silence; in both cases
    // the logo shown stays as it was.
    if (logo.isEmpty()) {
        if (!problem.isEmpty())
            emit msg_display(m_spec.get_string(problem));
        return;
    }
    update_logo(logo);
    add_change_to_queue(zvid, QStringLiteral("logo_data"), logo);
}

// Takes the same text that logo_text builds. Empty text leaves the pixmap null, which clears the
// label, and sets the button back to loading.
void zv_page_accounts::update_logo(QString logo_data)
{
    if (m_logo_label) {
        QPixmap picture;
        if (!logo_data.isEmpty())
            picture.loadFromData(
                QByteArray::fromBase64(zv_string(logo_data).get_bytes(QStringLiteral("flogo_data"))));
        m_logo_label->setPixmap(picture);
    }
    if (m_logo_button)
        m_logo_button->setText(
            m_spec.get_string(logo_data.isEmpty() ? QStringLiteral("individual_logo_button.label_load")
                                                  : QStringLiteral("individual_logo_button.label_unload")));
}

// Here the label's text is the state: a name in it means an icon is present and the click removes
// it. Name and data are separate tags, so both are queued each time, and removal queues both as
// empty.
void zv_page_accounts::change_fav_icon()
{
    const s_account_details* account = shown_account();
    if (m_filling || !m_fav_icon_label || !m_fav_icon_button || !account)
        return;
    const QString zvid = account->zvid;
    if (!m_fav_icon_label->text().isEmpty()) {
        update_fav_icon(QString());
        add_change_to_queue(zvid, QStringLiteral("fav_icon_name"), QString());
        add_change_to_queue(zvid, QStringLiteral("fav_icon_data"), QString());
        return;
    }
    const QString path = zv_modal::open_file_name(
        this, m_spec.get_string(QStringLiteral("individual_icon_button.select_file_title")),
        zv_string().find_folder(folder_desktop),
        m_spec.get_string(QStringLiteral("individual_icon_button.select_file_type")) +
            QStringLiteral(" (*.ico)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (!read_file(path, &bytes))
        return;
    if (bytes.size() > max_icon_bytes) {
        emit msg_display(m_spec.get_string(QStringLiteral("icon_too_large_warning")));
        return;
    }
    const QFileInfo info(path);
    // The base name ends at the first dot and the suffix starts after the last, so "my.site.ico"
    // becomes "my.ico".
    const QString name = info.baseName() + QStringLiteral(".") + info.suffix();
    // The name becomes a file of the station's pages: one plain file name on every system.
    if (!zv_text_rules::plain_file_name(name)) {
        emit msg_display(m_spec.get_string(QStringLiteral("icon_name_not_plain_warning")));
        return;
    }
    update_fav_icon(name);
    add_change_to_queue(zvid, QStringLiteral("fav_icon_name"), name);
    add_change_to_queue(zvid, QStringLiteral("fav_icon_data"), QString::fromLatin1(bytes.toBase64()));
}

// The name put in the label decides what the next click in change_fav_icon does, so label and
// button text have to change together.
void zv_page_accounts::update_fav_icon(QString name)
{
    if (m_fav_icon_label)
        m_fav_icon_label->setText(name);
    if (m_fav_icon_button)
        m_fav_icon_button->setText(
            m_spec.get_string(name.isEmpty() ? QStringLiteral("individual_icon_button.label_load")
                                             : QStringLiteral("individual_icon_button.label_unload")));
}
