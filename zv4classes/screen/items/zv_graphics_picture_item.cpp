// The picture item's construction, its pictures and size modes, the choice of a new picture file and the
// drawing that publishing sends.
#include "zv_graphics_picture_item.h"

#include "zv_button_holder.h"
#include "zv_item_kit.h"
#include "zv_modal.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_text_link.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QPushButton>

using namespace zv_item_kit;

namespace {

// Floor for the shading_opacity setting: 0.2 is raised to 0.5, while 0.8 is used as it stands.
constexpr double lowest_shading = 0.5;
constexpr int layers = 10;
// Highest layer an item may take. The constructor bounds the stored layer to 1 through this value,
// so 0 becomes 1 and 14 becomes 10.
constexpr int link_z = 110;
// A picture whose header names more pixels than this is refused before it is decoded.
constexpr qint64 max_pixels = 40LL * 1000 * 1000;

// A relative path, which Qt resolves against the working directory of the process.
const QString empty_picture_file = QStringLiteral("../Resources/resources/empty_picture.png");

void log_warning(const QString& text)
{
    zv_string().log_event(sev_warning, text, event_editor);
}

} // namespace

// Reads the geometry, style and layer from the object data, builds the controls in the editing
// scene and shows the stored picture last. The stored width and height are a starting point only:
// set_pix replaces them in original size mode, and in resized mode it may shorten one side to keep
// the proportions.
zv_graphics_picture_item::zv_graphics_picture_item(zv_object* owner, QString object_id, QString object_data,
                                                   int grid, QString settings, bool edit_view, bool read_only)
    : QObject(nullptr), QGraphicsPixmapItem(nullptr), zv_item_base(this, owner, grid, edit_view, read_only)
{
    m_settings = zv_string(settings);
    m_shading_opacity = qMax(lowest_shading, m_settings.get_double(QStringLiteral("shading_opacity")));
    m_show_advanced = m_settings.get_int(QStringLiteral("show_advanced_controls")) == 1;
    setData(0, object_id);
    const zv_string data(object_data);
    m_left = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.left")));
    m_top = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.top")));
    m_width = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.width"), 100));
    m_height = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.height"), 100));
    m_size_mode = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("style")));
    m_display_link = data.get_string(QStringLiteral("display_link_0"));
    m_layer = static_cast<int>(
        qBound(1LL, data.get_int(QStringLiteral("layer"), 1), static_cast<long long>(layers)));
    setPos(m_left, m_top);
    setZValue(m_layer);
    if (m_edit_view)
        build_edit_controls(data);
    // The flag starts out true, so style_menu_changed and change_to_style turn every call away
    // while the controls are being built. It must be false from here on, or the item would refuse
    // each later change of mode or picture.
    m_busy = false;
    // Runs after build_edit_controls because change_image ends by laying out the controls, and
    // position_edit_controls returns at once while the frame or the select button does not exist.
    change_image(data.get_string(QStringLiteral("image")));
    m_busy = false;
}

zv_graphics_picture_item::~zv_graphics_picture_item() = default;

QString zv_graphics_picture_item::text(const char* key) const
{
    return m_settings.get_string(QString::fromLatin1(key));
}

// Builds the number displays, the widgets with their holders, the link handle, the frame, the
// background and the red highlight. The owner is linked last, when the menus and the lock box
// already hold their stored values, and a read-only item is not linked at all.
void zv_graphics_picture_item::build_edit_controls(const zv_string& data)
{
    setCursor(Qt::OpenHandCursor);
    setFlag(QGraphicsItem::ItemIsSelectable);
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptHoverEvents(true);
    // The whole rectangle takes the mouse. With the default mask shape, a press on a transparent
    // part of the picture would miss the item.
    setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    zv_object* owner = m_owner.data();
    const QString settings = m_settings.m_text;
    m_left_display = new zv_number_display(this, owner, text("ob_graphic_picture.left"), common_left, -25, 0,
                                           m_left, settings, m_read_only);
    m_top_display = new zv_number_display(this, owner, text("ob_graphic_picture.top"), common_top, 1, -15,
                                          m_top, settings, m_read_only);
    m_width_display = new zv_number_display(this, owner, text("ob_graphic_picture.width"), common_width,
                                            m_width + 5, 0, m_width, settings, m_read_only);
    m_height_display = new zv_number_display(this, owner, text("ob_graphic_picture.height"), common_height, 1,
                                             m_height + 5, m_height, settings, m_read_only);
    // In original size mode the picture dictates both sides, and set_size refuses a typed value.
    // change_to_style keeps these two flags in step with the mode later on.
    m_width_display->m_fixed = m_size_mode == 0;
    m_height_display->m_fixed = m_size_mode == 0;

    m_select_button = small_button(text("ob_graphic_picture.select"));
    m_select_holder = new zv_button_holder(this, m_select_button, nullptr, 0, 0, 1.0, 99);
    // The order of the entries is the mode number itself: 0 original size, 1 resized, 2 stretched.
    // set_pix, change_to_style and the stored style rely on it, so entries can't be reordered or
    // inserted alone.
    m_size_menu = small_menu(3);
    for (const char* key :
         {"ob_graphic_picture.original_size", "ob_graphic_picture.resized", "ob_graphic_picture.stretched"})
        m_size_menu->addItem(text(key));
    if (m_size_mode >= 0 && m_size_mode < m_size_menu->count())
        m_size_menu->setCurrentIndex(m_size_mode);
    m_size_holder = new zv_button_holder(this, m_size_menu, nullptr, 0, 0, 1.0, 98);
    m_layer_menu = layer_menu(m_settings, QStringLiteral("ob_graphic_picture"), m_layer);
    m_layer_holder = new zv_button_holder(this, m_layer_menu, nullptr, m_width + 5, 20, 1.0, 101);
    // Only the value of Qt::Checked, which is 2, locks the picture; a stored 1 counts as
    // unchecked.
    m_lock_box =
        small_box(text("ob_graphic_picture.lock"),
                  data.get_int(QStringLiteral("locked")) == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    m_lock_holder = new zv_button_holder(this, m_lock_box, nullptr, m_width + 5, 50, 1.0, 100);
    // The holders stay hidden until show_controls finds the picture both selected and current.
    for (zv_button_holder* holder :
         {m_select_holder.data(), m_size_holder.data(), m_layer_holder.data(), m_lock_holder.data()})
        holder->hide();

    m_link = new zv_text_link(this, owner, 0, 0, link_z, link_display, m_display_link, QStringLiteral("0"),
                              m_read_only);

    // No pixmap is set yet, so this rectangle is empty. position_edit_controls gives the frame,
    // the background and the highlight their real extent once change_image has a picture.
    const QRectF bounds = boundingRect();
    m_selection_frame = selection_frame(this, bounds);
    m_control_background = control_background(
        this, QRectF(bounds.x() - 32, bounds.y() - 20, bounds.width() + 52, bounds.height() + 40),
        m_shading_opacity);
    m_highlight = new QGraphicsRectItem(bounds, this);
    m_highlight->setPen(QPen(Qt::red, 3, Qt::SolidLine));
    if (m_shading_opacity < 1.0)
        m_highlight->setOpacity(m_shading_opacity);
    m_highlight->hide();

    if (m_read_only) {
        for (QWidget* widget :
             {static_cast<QWidget*>(m_size_menu.data()), static_cast<QWidget*>(m_select_button.data()),
              static_cast<QWidget*>(m_layer_menu.data()), static_cast<QWidget*>(m_lock_box.data())})
            widget->setEnabled(false);
    } else if (owner) {
        owner->link_up_menu(m_size_menu);
        owner->link_up_select_button(m_select_button);
        owner->link_up_layer_menu(m_layer_menu);
        owner->link_up_lock_box(m_lock_box);
    }
}

// Returns a null pixmap on failure and writes a reason to problem, which may be null and is left
// untouched on success. The header is read first, so an oversized picture is turned away before
// memory is taken for its pixels.
QPixmap zv_graphics_picture_item::decode_picture(const QByteArray& bytes, QString* problem)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The product is formed in 64 bits, since 50000 x 50000 would overflow an int. 8000 x 5000 is
    // exactly the limit and passes; 8000 x 5001 is refused. A format that does not tell its size
    // in advance goes straight on to decoding.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > max_pixels) {
        if (problem)
            *problem = QStringLiteral("picture of %1 x %2 pixels is too large to show")
                           .arg(size.width())
                           .arg(size.height());
        return QPixmap();
    }
    QPixmap picture;
    if (!picture.loadFromData(bytes) && problem)
        *problem = QStringLiteral("not a picture that can be read");
    return picture;
}

// Shows a picture from the object data without reporting an edit. A readable picture keeps the
// present size mode; empty or unreadable data brings up the placeholder in original size mode, and
// only the unreadable case is logged.
void zv_graphics_picture_item::change_image(QString base64)
{
    if (!base64.isEmpty()) {
        QString problem;
        const QPixmap picture = decode_picture(QByteArray::fromBase64(base64.toLatin1()), &problem);
        if (!picture.isNull()) {
            m_picture = picture;
            set_pix();
            position_edit_controls();
            return;
        }
        log_warning(QStringLiteral("image failed to load in picture class. ") + problem);
    }
    m_picture = QPixmap(empty_picture_file);
    // change_to_style does nothing while the item is busy and leaves the flag false when it is
    // done. The flag is therefore lowered for the call and then set back to what the caller had.
    const bool was_busy = m_busy;
    m_busy = false;
    change_to_style(0);
    m_busy = was_busy;
    position_edit_controls();
}

// Scales from m_picture every time, never from the pixmap on show, so repeated resizing does not
// add up losses. Callers set m_width, m_height and m_aspect_mode first and lay out the controls
// afterwards.
void zv_graphics_picture_item::set_pix()
{
    if (m_size_mode == 2) {
        setPixmap(m_picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else if (m_size_mode == 1) {
        setPixmap(m_picture.scaled(m_width, m_height, m_aspect_mode, Qt::SmoothTransformation));
        // The size is read back because keeping the proportions can make one side smaller than
        // asked: a 600 x 400 picture put into 300 x 300 comes out as 300 x 200, and m_height
        // becomes 200.
        m_width = pixmap().width();
        m_height = pixmap().height();
    } else {
        m_width = m_picture.width();
        m_height = m_picture.height();
        setPixmap(m_picture);
    }
}

// Applies a mode without reporting it as an edit; style_menu_changed and select_image call
// edit_change themselves. A negative mode, a missing owner or a busy item leaves everything as it
// was.
void zv_graphics_picture_item::change_to_style(int mode)
{
    if (!m_owner || mode < 0 || m_busy)
        return;
    // Raised before the menu is set, so that an index change leading to style_menu_changed is
    // turned away there and not taken for a choice by the user.
    m_busy = true;
    m_size_mode = mode;
    if (m_size_menu && m_size_menu->count() > mode)
        m_size_menu->setCurrentIndex(mode);
    for (zv_number_display* display : {m_width_display, m_height_display}) {
        if (display)
            display->m_fixed = mode == 0;
    }
    // The pixmap comes before check_size, because set_pix may change m_width and m_height.
    set_pix();
    m_owner->check_size();
    position_edit_controls();
    m_busy = false;
}

void zv_graphics_picture_item::style_menu_changed(int index)
{
    if (!m_owner || index < 0 || m_busy)
        return;
    m_owner->edit_change(QString::number(index));
    change_to_style(index);
}

void zv_graphics_picture_item::warn(const char* key)
{
    zv_modal::warning(QApplication::activeWindow(), text("application_title"), text(key));
}

// A picture within the limits is returned unchanged, never enlarged. Cross-multiplying finds the
// limiting side: for 1200 x 600, 480000 is at least 360000, so the width limits and the result is
// 600 x 300. For 500 x 1000 the height limits and the result is 200 x 400. The lower bound of 1
// keeps a very flat picture visible: 6000 x 5 would otherwise get a height of 0.
QSize zv_graphics_picture_item::fitted_size(QSize size)
{
    const qint64 width = size.width();
    const qint64 height = size.height();
    if (width <= fit_width && height <= fit_height)
        return size;
    // In whole numbers, so that the limiting side comes out exactly at the limit.
    if (width * fit_height >= height * fit_width)
        return QSize(fit_width, static_cast<int>(qMax<qint64>(1, height * fit_width / width)));
    return QSize(static_cast<int>(qMax<qint64>(1, width * fit_height / height)), fit_height);
}

// Lets the user pick a file, checks it, hands its bytes to the owner and only then shows it.
// m_owner is tested again after the dialog and after calls into the owner, because the object may
// go away while they run.
void zv_graphics_picture_item::select_image()
{
    if (!m_owner || m_busy)
        return;
    m_busy = true;
    QGraphicsScene* here = scene();
    const QString last_folder = m_settings.get_string(QStringLiteral("last_import_dir"));
    const QString path = zv_modal::open_file_name(nullptr, text("ob_graphic_picture.open_image"), last_folder,
                                                  text("ob_graphic_picture.image_filters"));
    // Every return below has to pass through here, or the item would stay busy and refuse later
    // choices. The null rectangle makes the scene redraw completely.
    auto finish = [this, here]() {
        m_busy = false;
        if (here)
            here->invalidate(QRectF(), QGraphicsScene::AllLayers);
    };
    if (path.isEmpty() || !m_owner) {
        finish();
        return;
    }
    // The folder is reported before the file is checked, so even a refused file moves the place
    // where the next dialog opens.
    const QFileInfo info(path);
    if (info.absolutePath() != last_folder)
        m_owner->import_directory_set(info.absolutePath());
    QFile file(path);
    if (!m_owner || !info.exists()) {
        finish();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        warn("ob_graphic_picture.cannot_open_image");
        finish();
        return;
    }
    // The size is judged before the file is read.
    if (file.size() > max_file_size) {
        file.close();
        warn("ob_graphic_picture.file_too_large");
        finish();
        return;
    }
    // One byte more than the limit is asked for, so a file that grew after its size was checked
    // gives 500001 bytes and is refused below instead of being cut short.
    const QByteArray bytes = file.read(max_file_size + 1);
    file.close();
    QString problem;
    const QPixmap picture = decode_picture(bytes, &problem);
    if (bytes.size() > max_file_size || picture.isNull()) {
        // The reason is empty when the bytes decoded but were too many, and then nothing is
        // logged.
        if (!problem.isEmpty())
            log_warning(QStringLiteral("picture file ") + path + QStringLiteral(" refused: ") + problem);
        warn(bytes.size() > max_file_size ? "ob_graphic_picture.file_too_large"
                                          : "ob_graphic_picture.cannot_open_image");
        finish();
        return;
    }
    if (picture.width() == 0 || picture.height() == 0 || !m_owner) {
        finish();
        return;
    }
    // The file's own bytes are stored, not a picture encoded again.
    m_owner->check_new_image(QString::fromLatin1(bytes.toBase64()));
    if (!m_owner) {
        finish();
        return;
    }
    m_picture = picture;
    const QSize fitted = fitted_size(picture.size());
    m_width = fitted.width();
    m_height = fitted.height();
    // Mode 0 if the picture fits as it is, otherwise 1: 600 x 400 stays at original size, 1200 x
    // 800 is shown resized to 600 x 400.
    const int mode = fitted == picture.size() ? 0 : 1;
    if (m_size_mode != mode) {
        m_owner->edit_change(QString::number(mode));
        // change_to_style refuses to run while busy, so the flag is lowered for it and raised
        // again for the steps that follow.
        m_busy = false;
        change_to_style(mode);
        m_busy = true;
    }
    // Needed even when the mode did not change, since change_to_style was then not called and the
    // old pixmap would still be on show.
    if (m_owner) {
        set_pix();
        m_owner->check_size();
        position_edit_controls();
    }
    finish();
}

// Renders the scene within the picture's rectangle, so whatever else the scene draws there is part
// of the result, not m_picture alone. Without a scene or with an empty size the result is an empty
// string.
QString zv_graphics_picture_item::save_image()
{
    QGraphicsScene* here = scene();
    if (!here || m_width <= 0 || m_height <= 0)
        return QString();
    QImage image(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; filling it with 0 makes the parts that nothing paints
    // transparent.
    image.fill(0);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        here->render(&painter, QRectF(0, 0, m_width, m_height), QRectF(m_left, m_top, m_width, m_height),
                     Qt::KeepAspectRatio);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("<__obid___pic_image>") + QString::fromLatin1(bytes.toBase64()) +
           QStringLiteral("</__obid___pic_image>");
}

// Takes over a changed display link and ignores all other keys. The target is stored even when
// there is no link handle to update.
void zv_graphics_picture_item::refresh_data(const QString& key, const zv_string& data)
{
    if (key == QLatin1String("display_link_0")) {
        m_display_link = data.get_string(key);
        if (m_link) {
            m_link->m_target = m_display_link;
            m_link->show_link(true);
        }
    }
}

void zv_graphics_picture_item::update_object_list(const QList<QPointer<zv_object>>& objects)
{
    if (m_link)
        m_link->update_object_list(objects);
}

// Keeps this item's own copy of the settings current, since select_image opens its dialog in the
// folder found there.
void zv_graphics_picture_item::update_last_import_dir(const QString& folder)
{
    m_settings.set(QStringLiteral("last_import_dir"), folder);
}
