// The drag item's picture answer (showing, choosing and removing it), its rendering for publishing, and
// the result marks and shown answer of the preview view.
#include "zv_drag_image.h"
#include "zv_drawn_images.h"
#include "zv_graphics_drag_item.h"
#include "zv_modal.h"
#include "zv_number_display.h"
#include "zv_object.h"
#include "zv_result_marks.h"
#include "zv_score.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPushButton>

namespace {
const QString family = QStringLiteral("ob_graphic_drag");
constexpr int no_background_style = 1;
constexpr int picture_background_style = 0;
constexpr int outside_style_adjustment = 2;
} // namespace

// The calls name the base class, so the text item's own handlers run on the event object the child
// received. Event types other than press, move and release are dropped.
void zv_graphics_drag_item::forward_mouse(QGraphicsSceneMouseEvent* event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        zv_graphics_text_item::mousePressEvent(event);
        break;
    case QEvent::GraphicsSceneMouseMove:
        zv_graphics_text_item::mouseMoveEvent(event);
        break;
    case QEvent::GraphicsSceneMouseRelease:
        zv_graphics_text_item::mouseReleaseEvent(event);
        break;
    default:
        break;
    }
}

// The string is Base64 text of an encoded picture file. Empty text removes the picture; text that
// cannot be decoded is logged and leaves m_picture and an existing child as they were; otherwise
// the picture is shown.
void zv_graphics_drag_item::change_image(QString image)
{
    const QByteArray bytes = image.toUtf8();
    const auto label_button = [this](const char* key) {
        if (m_select_button)
            m_select_button->setText(
                m_settings.get_string(QStringLiteral("ob_graphic_text.") + QString::fromLatin1(key)));
    };
    // The width is fixed while a picture is the answer and freed again when it goes.
    const auto lock_width = [this](bool locked) {
        if (m_width_display)
            m_width_display->m_fixed = locked;
    };
    // The width is unlocked before the test for a child, so an empty string frees it even when no
    // picture stood here.
    if (bytes.isEmpty()) {
        lock_width(false);
        if (!m_drag_image)
            return;
        // Deleting the child also takes it out of the scene. The pointer must be cleared, as it
        // decides below whether a child is made or reused, and in select_image whether a click
        // removes or chooses.
        delete m_drag_image;
        m_drag_image = nullptr;
        label_button("select");
        // The preview view showed a blank in place of its text while the picture stood there.
        if (!m_edit_view)
            setHtml(get_html_from_zvml(m_zvml));
        position_edit_controls();
        return;
    }
    // Decoding goes into a local pixmap first, so that failed data never replaces m_picture.
    QPixmap loaded;
    if (!loaded.loadFromData(QByteArray::fromBase64(bytes))) {
        zv_string log;
        log.log_event(sev_warning, QStringLiteral("image failed to load in drag class."), event_editor);
        label_button("remove");
        lock_width(true);
        return;
    }
    m_picture = loaded;
    if (m_drag_image)
        m_drag_image->setPixmap(m_picture);
    else
        m_drag_image = new zv_drag_image(this, m_picture, m_edit_view && m_read_only);
    label_button("remove");
    lock_width(true);
    position_edit_controls();
}

// One command both ways: with a picture shown it removes it, otherwise it asks for a file. m_busy
// turns away a second call that arrives while a dialog is open.
void zv_graphics_drag_item::select_image()
{
    if (!m_owner || m_busy)
        return;
    m_busy = true;
    // For the exits that change no picture. The two completed paths clear m_busy in
    // finish_image_choice instead.
    const auto end = [this]() {
        m_busy = false;
        if (scene())
            scene()->invalidate();
    };
    if (m_drag_image) {
        change_image(QString());
        m_owner->check_new_image(QString());
        if (m_owner)
            m_owner->background_style_menu_changed(no_background_style);
        finish_image_choice(no_background_style);
        return;
    }
    const QString chosen =
        zv_modal::open_file_name(nullptr, m_settings.get_string(QStringLiteral("ob_graphic_text.open_image")),
                                 m_settings.get_string(QStringLiteral("last_import_dir")),
                                 m_settings.get_string(family + QStringLiteral(".image_filters")));
    // The owner is tested again because events are still handled while the dialog is open.
    if (chosen.isEmpty() || !m_owner) {
        end();
        return;
    }
    const QFileInfo info(chosen);
    // The directory is reported before the file is judged, so a file refused further down still
    // passes on its directory.
    if (info.absolutePath() != m_settings.get_string(QStringLiteral("last_import_dir")))
        m_owner->import_directory_set(info.absolutePath());
    if (!info.exists()) {
        end();
        return;
    }
    const auto warn = [this](const QString& key) {
        zv_modal::warning(QApplication::activeWindow(),
                          m_settings.get_string(QStringLiteral("application_title")),
                          m_settings.get_string(family + QLatin1Char('.') + key));
    };
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("cannot_open_image"));
        end();
        return;
    }
    // The size is tested before reading, so an oversized file is never loaded: 500000 bytes pass,
    // 500001 are refused.
    if (file.size() >= picture_file_limit) {
        file.close();
        warn(QStringLiteral("file_too_large"));
        end();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // A trial decode. The owner is handed the text before change_image decodes it, so a bad file
    // has to be stopped here.
    QPixmap check;
    if (!check.loadFromData(bytes)) {
        warn(QStringLiteral("cannot_open_image"));
        end();
        return;
    }
    // Base64 is plain ASCII, so change_image gets the same bytes back through toUtf8. The largest
    // accepted file, 500000 bytes, becomes 666668 characters.
    const QString text = QString::fromLatin1(bytes.toBase64());
    m_owner->check_new_image(text);
    change_image(text);
    if (m_owner)
        m_owner->background_style_menu_changed(picture_background_style);
    finish_image_choice(picture_background_style);
}

// The common end of removing and choosing. m_busy is cleared before the item's own background
// style is changed.
void zv_graphics_drag_item::finish_image_choice(int background_style)
{
    if (m_owner)
        m_owner->check_size();
    if (scene())
        scene()->invalidate();
    m_busy = false;
    change_to_background_style(background_style);
}

// Renders the answer's region of the scene to a PNG and returns it as tagged text with the margin
// and the picture's size. Whatever else the scene draws in that region is in the picture too.
QString zv_graphics_drag_item::save_image()
{
    int adjustment = 0;
    if (m_background_rect) {
        if (m_background_style >= 0 && m_background_style < m_background_styles.size()) {
            const zv_string& style = m_background_styles.at(m_background_style);
            // Half the line width in whole numbers plus 2: a width of 4 gives 4, 3 gives 3, and 1
            // or no entry gives 2. Without a background rectangle the margin stays 0.
            adjustment = static_cast<int>(style.get_int(QStringLiteral("line_width"), 1) / 2) + 2;
        } else {
            adjustment = outside_style_adjustment;
        }
    }
    const int height = qRound(bounding_rect().height());
    // The margin is added on both sides, plus one pixel. With m_left 50, m_width 100 and a margin
    // of 4, the region starts at 46 and is 109 wide.
    const QRectF source(m_left - adjustment, m_top - adjustment, m_width + 2 * adjustment + 1,
                        height + 2 * adjustment + 1);
    QImage picture(qRound(source.width()), qRound(source.height()), QImage::Format_ARGB32_Premultiplied);
    // The same region in the same look draws the same picture: it is drawn and encoded once.
    QString kept_key = scene() ? zv_drawn_images::key(*scene(), source, picture.size()) : QString();
    // The adjustment is written beside the picture: it is part of the key too.
    if (!kept_key.isEmpty())
        kept_key.prepend(QString::number(adjustment) + QLatin1Char(':'));
    QString drawing;
    if (zv_drawn_images::find(kept_key, drawing))
        return drawing;
    // A new QImage has undefined pixels, so it must be cleared before painting.
    picture.fill(Qt::transparent);
    if (scene()) {
        // The painter lives only in this block: it has to be finished with the image before the
        // image is saved.
        QPainter painter(&picture);
        scene()->render(&painter, QRectF(0, 0, picture.width(), picture.height()), source,
                        Qt::KeepAspectRatio);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The first arg fills both places of the name, the second the number: height and 49 give
    // <__obid___height>49</__obid___height>.
    const QString number_tag = QStringLiteral("<__obid___%1>%2</__obid___%1>");
    drawing = number_tag.arg(QStringLiteral("drag_adjustment")).arg(adjustment) +
              QStringLiteral("<__obid___drag_image>") + QString::fromLatin1(png.toBase64()) +
              QStringLiteral("</__obid___drag_image>") +
              number_tag.arg(QStringLiteral("height")).arg(qRound(source.height())) +
              number_tag.arg(QStringLiteral("width")).arg(qRound(source.width()));
    zv_drawn_images::keep(kept_key, drawing);
    return drawing;
}

void zv_graphics_drag_item::show_tick_cross(QString name)
{
    if (m_edit_view)
        return;
    zv_result_marks::show_tick_cross(this, m_tick_cross, name, m_style_record, m_settings, family);
}

void zv_graphics_drag_item::display_percentage(QString text)
{
    if (m_edit_view)
        return;
    // The text starts 5 to the right of the item and 10 above its top, in item coordinates.
    zv_result_marks::display_percentage(this, m_percentage_text, m_percentage_back,
                                        QPointF(boundingRect().width() + 5, -10), text, m_style_record);
}

void zv_graphics_drag_item::hide_result_marks()
{
    zv_result_marks::hide_all(m_tick_cross, m_percentage_text, m_percentage_back, m_score);
}

// Hides the tick or cross alone; a percentage or score stays as it is.
void zv_graphics_drag_item::hide_tick_cross()
{
    if (m_tick_cross)
        m_tick_cross->hide();
}

void zv_graphics_drag_item::display_score(int maximum, int minimum, int mark, int percent, e_show_ps mode)
{
    if (m_edit_view)
        return;
    zv_result_marks::display_score(this, m_score, maximum, minimum, mark, percent, m_style_record, m_settings,
                                   family, m_width, qRound(bounding_rect().height()), mode);
}

// Moves the answer to the middle of the target with this id, or home for an empty id. An id
// without a record moves nothing.
void zv_graphics_drag_item::show_answer(QString target)
{
    if (!m_owner)
        return;
    if (target.isEmpty()) {
        m_owner->drag_move_home();
        return;
    }
    const QRectF rect = bounding_rect();
    const int w = qRound(rect.width());
    const int h = qRound(rect.height());
    for (const s_drag_mark& mark : qAsConst(m_drag_marks)) {
        if (mark.sid == target) {
            // Centred both ways: a target at left 200, 100 wide, puts an answer 60 wide at 220.
            // One 130 wide goes to 185 and overhangs equally on both sides.
            m_owner->drag_move(mark.left + (mark.width - w) / 2, mark.top + (mark.height - h) / 2);
            return;
        }
    }
}
