// The pictures of the select button and true/false items: the stock pictures of a style in the style
// folder, and a custom set of files that the author chooses, kept in the object data as Base64.
#include "zv_answer_picture_item.h"

#include "zv_modal.h"
#include "zv_object.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>

namespace {
// A relative path, so it is resolved against the program's working directory.
const QString empty_picture = QStringLiteral("../Resources/resources/empty_picture.png");
// A custom "image" shorter than this holds no pictures ("0" ends a custom set).
constexpr int least_image_length = 20;
} // namespace

void zv_answer_picture_item::log_warning(const QString& message) const
{
    zv_string log(m_settings);
    log.log_event(sev_warning, message, event_editor);
}

void zv_answer_picture_item::warn(const QString& name) const
{
    zv_modal::warning(QApplication::activeWindow(),
                      m_settings.get_string(QStringLiteral("application_title")), text(name));
}

// Loads the files of the current stock style. The path is style folder, file name, picture number
// and suffix, so the name "btn" with suffix ".png" and three pictures reads btn1.png, btn2.png and
// btn3.png. The custom style returns at once, which keeps its pictures from being overwritten. If
// the first file fails, the item keeps what it showed before.
void zv_answer_picture_item::display_button_image()
{
    if (m_current_style == custom_style)
        return;
    const QString prefix = QStringLiteral("button_styles.bs") + QString::number(m_current_style);
    const QString stem = m_style.style_settings.get_string(prefix + QLatin1Char('.') + m_kind.file_key +
                                                           QStringLiteral(".file_name"));
    const QString suffix = m_style.style_settings.get_string(prefix + QStringLiteral(".suffix"));
    QList<QPixmap> files;
    for (int picture = 1; picture <= m_kind.pictures; ++picture) {
        const QString path = m_style.style_folder + stem + QString::number(picture) + suffix;
        QPixmap loaded;
        if (!QFileInfo(path).isFile()) {
            // There are three texts, so pictures from 3 on share the last: picture 5 gives index
            // 2.
            log_warning(m_kind.missing_texts.value(qMin(picture, 3) - 1) + path);
        } else if (!loaded.load(path)) {
            log_warning(text(QStringLiteral("cannot_open_image")) + QLatin1Char(' ') + path);
        } else {
            files << loaded;
            continue;
        }
        // The pictures read before the one that failed are shown as they are.
        if (!files.isEmpty())
            show_pictures(files);
        return;
    }
    // A style may declare its pictures as halves of the item (true and false apart).
    const bool halves = m_style.style_settings.get_int(prefix + QLatin1Char('.') + m_kind.file_key +
                                                       QStringLiteral(".halves")) == 1;
    // The conversion runs on a complete set only, since a failed file has already returned above.
    show_pictures(halves && m_kind.stock_pictures ? m_kind.stock_pictures(files) : files);
    position_edit_controls();
}

// Makes a style current without reporting it to the owner; style_menu_changed does the reporting.
// The guard serves two ends: a call that arrives during another change is dropped, and moving the
// menu below does not start a new one.
void zv_answer_picture_item::change_to_style(int style)
{
    if (style < 0 || m_style_menu_guard)
        return;
    m_style_menu_guard = true;
    m_current_style = style;
    if (m_style_menu) {
        const int last = m_style_menu->count() - 1;
        if (style == custom_style)
            m_style_menu->setCurrentIndex(last);
        else if (style < last)
            m_style_menu->setCurrentIndex(style);
    }
    display_button_image();
    // display_button_image skips the layout for the custom style and after a failed load, so it is
    // done here for those cases.
    position_edit_controls();
    m_style_menu_guard = false;
}

// By the time a custom choice is refused the menu already stands on the custom entry, while
// m_current_style still holds the style in use. The menu is set back from it under the guard, so
// the correction is not taken for another choice.
void zv_answer_picture_item::restore_style_menu()
{
    m_style_menu_guard = true;
    if (m_style_menu) {
        const int last = m_style_menu->count() - 1;
        m_style_menu->setCurrentIndex(m_current_style == custom_style ? last : m_current_style);
    }
    m_style_menu_guard = false;
    repaint_scene();
}

void zv_answer_picture_item::repaint_scene()
{
    // An empty rectangle means the whole scene.
    if (scene())
        scene()->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

// Picture k is entry k - 1 of the list and goes to overlay(k). An empty list clears the main
// picture, and overlays beyond the end of a shorter list keep their pixmaps.
void zv_answer_picture_item::show_pictures(const QList<QPixmap>& pictures)
{
    m_main_picture = pictures.value(0);
    setPixmap(m_main_picture);
    for (int picture = 2; picture <= pictures.size(); ++picture) {
        if (QGraphicsPixmapItem* layer = overlay(picture))
            layer->setPixmap(pictures[picture - 1]);
    }
}

// Turns a menu index into a style number, reports it to the owner and applies it. Stock entries
// keep their index, and the last entry becomes 100: with four stock styles, index 3 is reported as
// "3" and index 4 as "100".
void zv_answer_picture_item::style_menu_changed(int index)
{
    if (!m_owner || index < 0 || m_style_menu_guard)
        return;
    if (m_style_menu) {
        if (index != m_style_menu->count() - 1) {
            // This must come before change_to_style, while m_current_style still tells that a
            // custom set is being left.
            if (m_current_style == custom_style)
                m_owner->check_new_image(QStringLiteral("0"));
        } else {
            if (!choose_custom_set())
                return;
            index = custom_style;
        }
    }
    // The calls above go out to the owner and may open a dialog, so the owner is tested again
    // before use.
    if (!m_owner)
        return;
    m_owner->edit_change(QString::number(index));
    change_to_style(index);
}

// Lets the author pick one file and collects the whole set from it. Existence, reading, size and
// decoding are checked for all files before anything is shown, so a refused set leaves pictures
// and style unchanged. A true result means that the set is displayed, stored with the owner and
// m_current_style is custom.
bool zv_answer_picture_item::choose_custom_set()
{
    const QString last_folder = m_settings.get_string(QStringLiteral("last_import_dir"));
    const QString chosen = zv_modal::open_file_name(nullptr, text(QStringLiteral("open_image")), last_folder,
                                                    text(QStringLiteral("image_filters")));
    if (chosen.isEmpty()) {
        restore_style_menu();
        return false;
    }
    const QFileInfo info(chosen);
    if (info.absolutePath() != last_folder && m_owner)
        m_owner->import_directory_set(info.absolutePath());
    // The set's files differ only in the digit before the first dot, whichever of them was chosen.
    QString base = info.baseName();
    // Choosing cat2.png gives the base "cat" and the paths cat1.png, cat2.png and cat3.png for
    // three pictures. The name is cut at its first dot, and all that follows is kept as the
    // extension.
    base.chop(1);
    const QString prefix = QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + base;
    const QString extension = QLatin1Char('.') + info.completeSuffix();
    QStringList paths;
    for (int picture = 1; picture <= m_kind.pictures; ++picture)
        paths << prefix + QString::number(picture) + extension;
    for (const QString& path : qAsConst(paths)) {
        if (!QFileInfo(path).isFile()) {
            warn(QStringLiteral("missing_custom_files"));
            restore_style_menu();
            return false;
        }
    }
    QList<QByteArray> contents;
    for (const QString& path : qAsConst(paths)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            warn(QStringLiteral("cannot_open_image"));
            restore_style_menu();
            return false;
        }
        // Tested before reading, so an oversized file is not loaded into memory; 200000 bytes
        // still pass.
        if (file.size() >= too_large) {
            warn(QStringLiteral("file_too_large"));
            restore_style_menu();
            return false;
        }
        contents << file.readAll();
    }
    QList<QPixmap> pictures;
    for (const QByteArray& bytes : qAsConst(contents)) {
        QPixmap picture;
        if (!picture.loadFromData(bytes)) {
            warn(QStringLiteral("cannot_open_image"));
            restore_style_menu();
            return false;
        }
        pictures << picture;
    }
    show_pictures(pictures);
    m_current_style = custom_style;
    QString image;
    // Stores the files' own bytes rather than the decoded pixmaps. With first_tag 1 and two
    // pictures the tags are cf1 and cf2. change_image computes the same tags, so the two loops
    // must change together.
    for (int picture = 1; picture <= contents.size(); ++picture) {
        const QString tag = QStringLiteral("cf") + QString::number(picture - 1 + m_kind.first_tag);
        image += QLatin1Char('<') + tag + QLatin1Char('>') +
                 QString::fromLatin1(contents[picture - 1].toBase64()) + QStringLiteral("</") + tag +
                 QLatin1Char('>');
    }
    if (!m_owner)
        return false;
    m_owner->check_new_image(image);
    repaint_scene();
    if (m_owner)
        m_owner->check_size();
    // False if the owner went away during the calls above, which stops style_menu_changed from
    // going on.
    return m_owner;
}

// Shows a stored custom set. A value that is too short leaves the present pictures in place.
void zv_answer_picture_item::change_image(QString image)
{
    if (image.size() < least_image_length)
        return;
    const zv_string set(image);
    QList<QPixmap> pictures;
    for (int picture = 1; picture <= m_kind.pictures; ++picture) {
        const QString tag = QStringLiteral("cf") + QString::number(picture - 1 + m_kind.first_tag);
        QPixmap made;
        // A picture that cannot be decoded is replaced, not skipped, so the later ones keep their
        // places and reach the right overlays.
        if (!made.loadFromData(QByteArray::fromBase64(set.get_bytes(tag))))
            made.load(empty_picture);
        pictures << made;
    }
    show_pictures(pictures);
    position_edit_controls();
}
