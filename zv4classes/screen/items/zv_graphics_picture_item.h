// The scene item of a picture object: the picture held in the object data, shown at its own size,
// resized or stretched, with the edit controls and the display-link handle beside it in the editing
// scene. Made and destroyed by its zv_object, which it reports every edit to.
#ifndef ZV_GRAPHICS_PICTURE_ITEM_H
#define ZV_GRAPHICS_PICTURE_ITEM_H

#include "zv_item_base.h"
#include "zv_screen_types.h"

#include <QGraphicsPixmapItem>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGraphicsRectItem;
class QPushButton;
class zv_button_holder;
class zv_number_display;
class zv_object;
class zv_text_link;

class zv_graphics_picture_item : public QObject, public QGraphicsPixmapItem, public zv_item_base
{
    Q_OBJECT
    ZV_ITEM_ANIMATED_PROPERTIES
    ZV_ITEM_SIZE_PROPERTIES

public:
    // Files up to this size are taken as pictures.
    static constexpr qint64 max_file_size = 500000;
    // A new picture larger than this is shown resized into it.
    static constexpr int fit_width = 600;
    static constexpr int fit_height = 400;

    zv_graphics_picture_item(zv_object* owner, QString object_id, QString object_data, int grid,
                             QString settings, bool edit_view, bool read_only);
    ~zv_graphics_picture_item() override;

    // Pictures and size modes.
    void change_image(QString base64) override;
    void set_pix();
    void style_menu_changed(int index) override;
    void change_to_style(int mode) override;
    void select_image();
    QString save_image() override;
    // The size a new picture is shown at: within 600 x 400 with its proportions, whole pixels.
    static QSize fitted_size(QSize size);
    // Decodes a picture, refusing one whose header names a size too large to hold.
    static QPixmap decode_picture(const QByteArray& bytes, QString* problem);

    void set_width(int width);
    void set_height(int height);

    // zv_item.
    void set_selected(bool selected, bool current) override;
    void show_controls(bool selected, bool current) override;
    void position_edit_controls() override;
    void set_show_advanced(int show) override;
    void update_style(const s_style&) override {}
    void refresh_data(const QString& key, const zv_string& data) override;
    void select_file() override { select_image(); }
    void update_object_list(const QList<QPointer<zv_object>>& objects) override;
    void update_last_import_dir(const QString& folder) override;
    int picture_size_mode() const override { return m_size_mode; }
    QSize natural_size() const override { return m_picture.size(); }

    QPixmap m_picture;
    zv_text_link* m_link = nullptr;
    QString m_display_link;
    int m_size_mode = 0;
    bool m_busy = true;
    QPointer<QComboBox> m_size_menu;
    Qt::AspectRatioMode m_aspect_mode = Qt::KeepAspectRatio;
    QPointer<zv_button_holder> m_size_holder;

protected:
    bool set_size(e_common_type side, int value, bool change, bool apply) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text(const char* key) const;
    void build_edit_controls(const zv_string& data);
    void warn(const char* key);
};

#endif // ZV_GRAPHICS_PICTURE_ITEM_H
