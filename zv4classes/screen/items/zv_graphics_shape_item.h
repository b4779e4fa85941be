// The scene item of a shape object (and the base of the video and audio items): a rectangle painted in a
// shape style and, in the editing scene, the edit controls beside it. Made and destroyed by its
// zv_object, which it reports every edit to.
#ifndef ZV_GRAPHICS_SHAPE_ITEM_H
#define ZV_GRAPHICS_SHAPE_ITEM_H

#include "zv_button_holder.h"
#include "zv_item_view.h"
#include "zv_line_edit.h"
#include "zv_screen_types.h"

#include <QGraphicsRectItem>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class QPushButton;
class zv_number_display;
class zv_object;

class zv_graphics_shape_item : public QObject, public zv_item_view<QGraphicsRectItem>
{
    Q_OBJECT
    ZV_ITEM_ANIMATED_PROPERTIES
    ZV_ITEM_SIZE_PROPERTIES

public:
    zv_graphics_shape_item(zv_object* owner, QString object_id, QString object_data, QString style_settings,
                           int grid, QString settings, bool edit_view, bool read_only);
    ~zv_graphics_shape_item() override;

    void update_style(QString shape_style_text);
    void style_menu_changed(int index) override;
    void change_to_style(int index) override;
    void set_autostart(int state);

    void set_height(int height);

    // zv_item.
    void set_selected(bool selected, bool current) override;
    void show_controls(bool selected, bool current) override;
    void position_edit_controls() override;
    void set_show_advanced(int show) override;
    void update_style(const s_style& style) override;
    void set_title_visible(bool shown) override;
    void refresh_data(const QString& key, const zv_string& data) override;
    void update_last_import_dir(const QString& folder) override
    {
        m_settings.set(QStringLiteral("last_import_dir"), folder);
    }

    // What a selected edit item shows, its readouts, frame and panel, built when first selected; the edit
    // controls, built with them when the item is first current.
    void build_selection_look();
    void build_edit_controls();
    bool m_edit_controls_built = false;
    // The title of a shape: its trimmed name, or the numbered default.
    QString title_text(const zv_string& data) const;

    QGraphicsSimpleTextItem* m_title = nullptr;
    QPointer<zv_line_edit> m_name_box;
    bool m_updating = false;
    QPointer<zv_button_holder> m_style_holder;
    QPointer<QComboBox> m_style_menu;
    QPointer<zv_button_holder> m_name_holder;
    QPointer<zv_button_holder> m_autostart_holder;
    QPointer<QCheckBox> m_autostart_box;
    QPointer<zv_button_holder> m_link_holder;
    QPointer<QPushButton> m_link_button;
    QList<zv_string> m_styles;
    int m_style = 0;
    s_style m_style_record;
    QGraphicsPixmapItem* m_audio_picture = nullptr;
    QPixmap m_audio_pixmap;
    // The autostart box's check state, kept while the box is not built yet.
    int m_autostart_state = 0;
    int m_owner_type = 0;
    QString m_name;
    QString m_object_number;

    // Local media file and remote link of video and audio objects.
    void select_video();
    void select_audio();
    void select_remote_video();
    void select_remote_audio();
    void select_file() override;
    void select_remote_link() override;

protected:
    bool set_size(e_common_type side, int value, bool change, bool apply) override;
    // Only a shape object takes dragged texts (not a video or audio one).
    bool takes_text_drops() const override { return m_owner_type == zvob_shape && m_owner; }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void paint_style(int index, Qt::PenJoinStyle join);
    void show_width_readout();
    QString text(const char* key) const;
    void select_media(bool video);
    void select_remote(bool video);
};

#endif // ZV_GRAPHICS_SHAPE_ITEM_H
