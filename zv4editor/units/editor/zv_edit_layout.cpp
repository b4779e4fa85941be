// The layout and preview scenes sized to the content's screen, their shades, the layout grid and zoom,
// and the one-time build of the layout toolbar, the screen property strip and the preview controls.
#include "zv_edit.h"

#include "zv_button_holder.h"
#include "zv_input_kit.h"
#include "zv_modal.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// The property strip and the preview controls stand this far below the screen, this high; the scenes
// end a margin below them.
constexpr int strip_gap = 7;
// This height is a floor only: place_strip() makes the strip taller when its rows need more. The
// margin below ends the layout scene under the strip, and the preview scene right under the
// screen, as no strip stands in that scene.
constexpr int strip_height = 30;
constexpr int strip_margin = 8;

// The two sides of a size text "WxH"; a part that does not parse keeps its default.
QSize parse_screen_size(const QString& text)
{
    // Each side falls back on its own, but the count of parts decides first. "800x" splits into
    // "800" and an empty part and gives 800 by 300, while "800" or "800x600x2" does not give two
    // parts and yields the full 400 by 300.
    QSize size(400, 300);
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return size;
    bool ok = false;
    const int width = parts.at(0).toInt(&ok, 10);
    if (ok)
        size.setWidth(width);
    // toInt() sets ok afresh, so a width that did not parse has no bearing on the height.
    const int height = parts.at(1).toInt(&ok, 10);
    if (ok)
        size.setHeight(height);
    return size;
}

// Fills a combo box with the record's "opt" elements: the name shown, the value as item data.
void fill_options(QComboBox* combo, const zv_string& record)
{
    long long position = 0;
    for (int i = 0; i < 50; ++i) {
        const QString option = record.get_from_list(position, QStringLiteral("opt"));
        // The first empty element ends the list, so options after a gap would not be shown. The
        // loop's bound of 50 caps the entries whatever the record holds.
        if (option.isEmpty())
            break;
        const zv_string item(option);
        combo->addItem(item.get_string(QStringLiteral("name")), item.get_string(QStringLiteral("value")));
    }
}

} // namespace

// The button belongs to the given parent, so callers keep the pointer only for later use and never
// delete it.
QPushButton* zv_edit::small_button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAttribute(Qt::WA_MacSmallSize);
    return button;
}

// The slot is the text made by SLOT(), looked up by name when the connection is made. A misspelt
// or renamed slot therefore still compiles and only shows as a warning at run time. The slot
// receives no checked state, so one behind a checkable action has to get it elsewhere.
QAction* zv_edit::menu_action(QMenu* menu, const QString& key, const char* slot)
{
    QAction* action = menu->addAction(m_texts.get_string(key));
    connect(action, SIGNAL(triggered()), this, slot);
    return action;
}

// Runs for the first size and again for later ones. The toolbars and strips are built once and
// then only refitted, while outline, shades and grid are replaced each time. The selected screen
// is let go first and selected again at the end, when everything around it has its new size.
void zv_edit::apply_screen_size()
{
    if (!m_layout_toolbar || !m_preview_toolbar || !m_layout_scene || !m_preview_scene)
        return;
    const QString size_text = screen_size_text();
    const QSize size = parse_screen_size(size_text);
    // A size from the station or a record must not build a scene that exhausts memory.
    m_screen_width = qBound(min_screen_side, size.width(), max_screen_side);
    m_screen_height = qBound(min_screen_side, size.height(), max_screen_side);
    m_style.screen_width = m_screen_width;
    m_style.screen_height = m_screen_height;
    const int w = m_screen_width;
    const int h = m_screen_height;
    // The top lies at -15, so a screen of 400 by 300 spans y from -15 to 285. This rectangle holds
    // only until fit_scenes_to_strips() widens it near the end.
    const QRectF scene_rect(0, -15, w, h);
    m_layout_scene->setSceneRect(scene_rect);
    m_preview_scene->setSceneRect(scene_rect);

    int shown_index = -1;
    // The entry points into m_screens itself and is used again at the end of this method, so
    // nothing called in between may add or remove versions.
    s_screen_list* entry = version_entry(m_current_version);
    if (entry) {
        for (int i = 0; i < entry->screens.size(); ++i) {
            zv_screen* screen = entry->screens.at(i);
            if (!screen)
                continue;
            // Only the first selected screen is remembered, the same one shown_screen() would
            // find. All are deselected, so a second one selected by mistake does not come back.
            if (screen->m_selected && shown_index < 0)
                shown_index = i;
            screen->select(false);
        }
    }

    // Deleting a graphics item also takes it out of its scene, and on the first call the pointer
    // is null, which delete accepts. The new outline runs one unit outside the screen: for 400 by
    // 300 from (-1, -1) to (401, 286).
    delete m_preview_outline;
    m_preview_outline = m_preview_scene->addRect(QRectF(QPointF(-1, -1), QPointF(w + 1, h - 14)));
    m_preview_outline->setZValue(0);

    // Left, top, right and bottom, in that order. For 400 by 300 they leave x from -2 to 402 and y
    // from -2 to 302 uncovered. They must not overlap, since two translucent shades on top of each
    // other would show as a darker patch.
    const QRectF shades[] = {QRectF(-2000, -2000, 1998, h + 4002), QRectF(-1, -2000, w + 2002, 1998),
                             QRectF(w + 2, -1, 2000, h + 2002), QRectF(-1, h + 2, w + 2, 2000)};
    // A setting under one half is raised to it, so 0.3 gives 0.5 and the surroundings cannot
    // become fully clear.
    const double opacity = qMax(0.5, m_texts.get_double(QStringLiteral("shading_opacity"), 0));
    // qDeleteAll() frees the items but leaves their pointers in the list, so each list is cleared
    // before it is filled again.
    qDeleteAll(m_layout_shades);
    m_layout_shades.clear();
    qDeleteAll(m_preview_shades);
    m_preview_shades.clear();
    for (const QRectF& rect : shades) {
        auto* layout_shade = new zv_shaded_rect(this, rect, opacity);
        // The scene owns the shade from here on; the list only remembers it so that the next size
        // can replace it.
        m_layout_scene->addItem(layout_shade);
        m_layout_shades << layout_shade;
        auto* preview_shade = new zv_shaded_rect(nullptr, rect, opacity);
        m_preview_scene->addItem(preview_shade);
        m_preview_shades << preview_shade;
    }
    // Called with the size already set, because the number and length of the lines depend on the
    // screen's width and height.
    grid_size_change(m_grid_size);

    m_layout_toolbar->resize(w, 10);
    // Any child counts as a finished toolbar. Nothing may be put into it before the first call
    // here, or its row and buttons would never be built.
    if (!m_layout_toolbar->children().isEmpty())
        screen_menu_changed();
    else
        build_layout_toolbar();
    if (!m_screen_controls_holder) {
        build_screen_controls();
    } else {
        place_strip(m_screen_controls_holder, m_screen_controls_frame);
    }
    m_preview_toolbar->resize(w, 10);
    // Needs no placing on later calls: this frame stands in the preview tab's own layout and not
    // in the scene.
    if (!m_preview_controls_frame)
        build_preview_controls();
    // Called outright, not left to the strip's geometryChanged signal: a strip that keeps its
    // geometry sends none, and the scene would stay at the plain screen rectangle set above, with
    // the strip outside it.
    fit_scenes_to_strips();
    // Checked afresh, as the steps above may have changed the list, and a screen destroyed
    // meanwhile leaves a null pointer in it.
    if (entry && shown_index >= 0 && shown_index < entry->screens.size() && entry->screens.at(shown_index))
        entry->screens.at(shown_index)->select(true);
    if (m_layout_view)
        m_layout_view->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    if (m_preview_view)
        m_preview_view->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
}

// Builds the row once, from the left: screen, edit, create, align, undo and redo. Most menus come
// from small tables, so a new command needs a row there and a slot of that name.
void zv_edit::build_layout_toolbar()
{
    auto* row = new QHBoxLayout(m_layout_toolbar);
    // A button made earlier is kept, and adding it to the row moves it into this toolbar.
    if (!m_screen_button)
        m_screen_button =
            small_button(m_texts.get_string(QStringLiteral("ob_screen.button")), m_layout_toolbar);
    row->addWidget(m_screen_button);
    create_screen_menu();

    m_edit_button = small_button(m_texts.get_string(QStringLiteral("ob_edit.button")), m_layout_toolbar);
    // setMenu() does not take the menu over, so it is the button as parent that frees it. The
    // create and align menus follow the same rule.
    auto* edit_menu = new QMenu(m_edit_button);
    edit_menu->setAttribute(Qt::WA_MacNormalSize);
    // Collects the commands that change the screen's objects. Copy and select all stay out of it,
    // as they leave the content alone. A new changing command has to be added here too.
    m_edit_change_actions.clear();
    m_edit_change_actions << menu_action(edit_menu, QStringLiteral("ob_edit.cut"), SLOT(cut_object()));
    menu_action(edit_menu, QStringLiteral("ob_edit.copy"), SLOT(copy_object()));
    m_edit_change_actions << menu_action(edit_menu, QStringLiteral("ob_edit.paste"), SLOT(paste_object()));
    m_edit_change_actions << menu_action(edit_menu, QStringLiteral("ob_edit.duplicate"),
                                         SLOT(duplicate_object()));
    m_edit_change_actions << menu_action(edit_menu, QStringLiteral("ob_edit.delete"), SLOT(delete_object()));
    edit_menu->addSeparator();
    QAction* group = menu_action(edit_menu, QStringLiteral("ob_edit.group"), SLOT(group_objects()));
    group->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    m_edit_change_actions << group;
    QAction* ungroup = menu_action(edit_menu, QStringLiteral("ob_edit.ungroup"), SLOT(ungroup_objects()));
    ungroup->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    m_edit_change_actions << ungroup;
    edit_menu->addSeparator();
    // Each row names the label's key, the setting's key, the slot and the field that keeps the
    // action. The pointer to member lets one loop fill five different fields.
    const struct
    {
        const char* text;
        const char* setting;
        const char* slot;
        QPointer<QAction> zv_edit::*member;
    } toggles[] = {
        {"ob_edit.show_links", "show_text_links", SLOT(set_text_links()), &zv_edit::m_show_links_action},
        {"ob_edit.show_advanced", "show_advanced_controls", SLOT(set_advanced_controls()),
         &zv_edit::m_show_advanced_action},
        {"ob_edit.show_fb_allways", "show_feedbacks", SLOT(set_feedback_display()),
         &zv_edit::m_show_feedbacks_action},
        {"ob_edit.hide_ob_controls", "hide_object_controls", SLOT(set_object_controls_display()),
         &zv_edit::m_hide_controls_action},
        {"ob_edit.do_not_ask_for_save", "auto_save", SLOT(set_auto_save()), &zv_edit::m_auto_save_action},
    };
    for (const auto& toggle : toggles) {
        QAction* action = menu_action(edit_menu, QString::fromLatin1(toggle.text), toggle.slot);
        action->setCheckable(true);
        // Only the value 1 ticks the entry. setChecked() emits toggled() but not triggered(), so
        // setting the start state does not run the slot.
        action->setChecked(m_texts.get_int(QString::fromLatin1(toggle.setting), 0) == 1);
        this->*toggle.member = action;
    }
    edit_menu->addSeparator();
    menu_action(edit_menu, QStringLiteral("ob_edit.select_all"), SLOT(select_all()));
    m_edit_button->setMenu(edit_menu);
    row->addWidget(m_edit_button);

    m_create_button = small_button(m_texts.get_string(QStringLiteral("ob_create.button")), m_layout_toolbar);
    auto* create_menu = new QMenu(m_create_button);
    create_menu->setAttribute(Qt::WA_MacNormalSize);
    const QList<QPair<const char*, const char*>> creations = {
        {"ob_create.text_area", SLOT(create_text_area())},
        {"ob_create.shape", SLOT(create_shape())},
        {"ob_create.picture", SLOT(create_picture())},
        {"ob_create.audio", SLOT(create_audio())},
        {"ob_create.video", SLOT(create_video())},
        {nullptr, nullptr},
        {"ob_create.field", SLOT(create_field())},
        {"ob_create.select", SLOT(create_select_button())},
        {"ob_create.hotspot", SLOT(create_hotspot_button())},
        {"ob_create.true_false", SLOT(create_true_false_button())},
        {"ob_create.drag", SLOT(create_drag())},
        {"ob_create.menu", SLOT(create_menu())},
        {"ob_create.feedback", SLOT(create_feedback())},
        {nullptr, nullptr},
        {"ob_create.start_button", SLOT(create_start_button())}};
    for (const auto& creation : creations) {
        // A row of null pointers stands for a separator.
        if (!creation.first)
            create_menu->addSeparator();
        else
            menu_action(create_menu, QString::fromLatin1(creation.first), creation.second);
    }
    m_create_button->setMenu(create_menu);
    row->addWidget(m_create_button);

    m_align_button = small_button(m_texts.get_string(QStringLiteral("ob_align.button")), m_layout_toolbar);
    auto* align_menu = new QMenu(m_align_button);
    align_menu->setAttribute(Qt::WA_MacNormalSize);
    const QList<QPair<const char*, const char*>> alignments = {{"ob_align.left", SLOT(align_left())},
                                                               {"ob_align.cent_hoz", SLOT(align_h_center())},
                                                               {"ob_align.right", SLOT(align_right())},
                                                               {nullptr, nullptr},
                                                               {"ob_align.top", SLOT(align_top())},
                                                               {"ob_align.cent_ver", SLOT(align_v_center())},
                                                               {"ob_align.bottom", SLOT(align_bottom())},
                                                               {nullptr, nullptr},
                                                               {"ob_align.dist_hoz", SLOT(distribute_h())},
                                                               {"ob_align.dist_ver", SLOT(distribute_v())},
                                                               {nullptr, nullptr}};
    // The table's last row is a separator too; it divides the commands that move objects from the
    // grid sizes added next.
    for (const auto& alignment : alignments) {
        if (!alignment.first)
            align_menu->addSeparator();
        else
            menu_action(align_menu, QString::fromLatin1(alignment.first), alignment.second);
    }
    auto* grids = new QActionGroup(m_align_button);
    grids->setExclusive(true);
    const QList<QPair<const char*, const char*>> grid_entries = {
        {"ob_align.no_grid", SLOT(grid_none())},      {"ob_align.20_grid", SLOT(grid_20())},
        {"ob_align.30_grid", SLOT(grid_30())},        {"ob_align.40_grid", SLOT(grid_40())},
        {"ob_align.50_grid", SLOT(grid_50())},        {"ob_align.100_grid", SLOT(grid_100())},
        {"ob_align.custom_grid", SLOT(grid_custom())}};
    for (const auto& entry : grid_entries) {
        // The button must be the parent: a full clear() searches the button's children for the
        // action to tick again, and would not find one owned by the menu.
        auto* action = new QAction(m_texts.get_string(QString::fromLatin1(entry.first)), m_align_button);
        action->setCheckable(true);
        grids->addAction(action);
        align_menu->addAction(action);
        connect(action, SIGNAL(triggered()), this, entry.second);
        if (QLatin1String(entry.first) == QLatin1String("ob_align.no_grid")) {
            // clear() looks for exactly this object name when it sets the grid back to none, so
            // the two texts have to change together.
            action->setObjectName(QStringLiteral("align_no_grid"));
            action->setChecked(true);
        }
    }
    m_align_button->setMenu(align_menu);
    row->addWidget(m_align_button);

    m_undo_button = small_button(m_texts.get_string(QStringLiteral("ob_undo.button")), m_layout_toolbar);
    m_undo_button->setToolTip(m_texts.get_string(QStringLiteral("ob_undo.tooltip")));
    m_undo_button->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    // Nothing can be undone yet. While a button is disabled its shortcut does not trigger it
    // either.
    m_undo_button->setDisabled(true);
    connect(m_undo_button, SIGNAL(clicked()), this, SLOT(undo()));
    row->addWidget(m_undo_button);
    m_redo_button = small_button(m_texts.get_string(QStringLiteral("ob_redo.button")), m_layout_toolbar);
    m_redo_button->setToolTip(m_texts.get_string(QStringLiteral("ob_redo.tooltip")));
    m_redo_button->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    m_redo_button->setDisabled(true);
    connect(m_redo_button, SIGNAL(clicked()), this, SLOT(redo()));
    row->addWidget(m_redo_button);
}

// Fills a grid of two rows: flag, screen type and selections above, the score limits below. Each
// control gets its range or options before it is connected, so that building it does not look like
// a change made by the user.
void zv_edit::build_screen_controls()
{
    const int w = m_screen_width;
    const int h = m_screen_height;
    m_screen_controls_frame = new QFrame;
    m_screen_controls_frame->setAttribute(Qt::WA_TranslucentBackground);
    m_screen_controls_holder =
        new zv_button_holder(nullptr, m_screen_controls_frame, m_layout_scene, 0, h + strip_gap, 0.5, 200);
    m_screen_controls_holder->resize(w, strip_height);
    // Connected before place_strip() runs below, so the scene follows that change as well as later
    // ones. The slot only sets scene rectangles and leaves the strip alone, so it does not trigger
    // itself again.
    connect(m_screen_controls_holder, &QGraphicsWidget::geometryChanged, this,
            &zv_edit::fit_scenes_to_strips);
    auto* grid = new QGridLayout(m_screen_controls_frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    const auto label = [this, grid](const QString& text, int row, int column) {
        auto* made = new QLabel(text, m_screen_controls_frame);
        made->setAttribute(Qt::WA_MacSmallSize);
        grid->addWidget(made, row, column, Qt::AlignRight);
        return made;
    };
    // The text is itself a record that holds a label and a tool tip; for the combo boxes it also
    // holds their options.
    const zv_string flagged(m_texts.get_string(QStringLiteral("ob_flagged")));
    m_flagged_box = new QCheckBox(flagged.get_string(QStringLiteral("label")), m_screen_controls_frame);
    m_flagged_box->setToolTip(flagged.get_string(QStringLiteral("tooltip")));
    m_flagged_box->setAttribute(Qt::WA_MacSmallSize);
    grid->addWidget(m_flagged_box, 0, 0);
    connect(m_flagged_box, SIGNAL(stateChanged(int)), this, SLOT(flagged_changed(int)));

    const zv_string screen_type(m_texts.get_string(QStringLiteral("ob_screen_type")));
    label(screen_type.get_string(QStringLiteral("label")), 0, 2);
    m_screen_type_combo = new QComboBox(m_screen_controls_frame);
    m_screen_type_combo->setAttribute(Qt::WA_MacSmallSize);
    m_screen_type_combo->setToolTip(screen_type.get_string(QStringLiteral("tooltip")));
    // Must come before the connection: the first item added to an empty combo box moves its index
    // from -1 to 0 and emits currentIndexChanged, which would call screen_type_change() during the
    // build.
    fill_options(m_screen_type_combo, screen_type);
    grid->addWidget(m_screen_type_combo, 0, 3);
    connect(m_screen_type_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(screen_type_change(int)));

    label(m_texts.get_string(QStringLiteral("ob_max_selections.label")), 0, 4);
    m_max_selections_spin = new QSpinBox(m_screen_controls_frame);
    m_max_selections_spin->setAttribute(Qt::WA_MacSmallSize);
    m_max_selections_spin->setRange(0, 50);
    zv_input_kit::locale_numbers(m_max_selections_spin);
    m_max_selections_spin->setToolTip(m_texts.get_string(QStringLiteral("ob_max_selections.tooltip")));
    grid->addWidget(m_max_selections_spin, 0, 5);
    connect(m_max_selections_spin, SIGNAL(valueChanged(int)), this, SLOT(max_selections_changed(int)));

    const zv_string score_type(m_texts.get_string(QStringLiteral("ob_score_max_type")));
    m_score_max_type_label = label(score_type.get_string(QStringLiteral("label")), 1, 0);
    m_score_max_type_combo = new QComboBox(m_screen_controls_frame);
    m_score_max_type_combo->setAttribute(Qt::WA_MacSmallSize);
    m_score_max_type_combo->setToolTip(score_type.get_string(QStringLiteral("tooltip")));
    fill_options(m_score_max_type_combo, score_type);
    grid->addWidget(m_score_max_type_combo, 1, 1);
    connect(m_score_max_type_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(score_max_type_change(int)));

    const auto score_spin = [this, grid](const QString& key, int column) {
        auto* spin = new QDoubleSpinBox(m_screen_controls_frame);
        spin->setAttribute(Qt::WA_MacSmallSize);
        // The spin box holds any value set later to these limits and rounds it: 10000 becomes
        // 9999, and 12.346 becomes 12.35.
        spin->setRange(-9999, 9999);
        spin->setDecimals(2);
        zv_input_kit::locale_numbers(spin);
        spin->setToolTip(m_texts.get_string(key + QStringLiteral(".tooltip")));
        grid->addWidget(spin, 1, column);
        return spin;
    };
    m_max_score_label = label(m_texts.get_string(QStringLiteral("ob_score_max.label")), 1, 2);
    m_max_score_spin = score_spin(QStringLiteral("ob_score_max"), 3);
    connect(m_max_score_spin, SIGNAL(valueChanged(double)), this, SLOT(max_score_changed(double)));
    m_min_score_label = label(m_texts.get_string(QStringLiteral("ob_score_min.label")), 1, 4);
    m_min_score_spin = score_spin(QStringLiteral("ob_score_min"), 5);
    connect(m_min_score_spin, SIGNAL(valueChanged(double)), this, SLOT(min_score_changed(double)));

    // update_live_controls() skips controls that do not exist yet, so a connection state set
    // before this strip was built is applied here.
    for (QWidget* control :
         {static_cast<QWidget*>(m_score_max_type_label.data()),
          static_cast<QWidget*>(m_score_max_type_combo.data()),
          static_cast<QWidget*>(m_max_score_label.data()), static_cast<QWidget*>(m_max_score_spin.data()),
          static_cast<QWidget*>(m_min_score_label.data()), static_cast<QWidget*>(m_min_score_spin.data())})
        control->setEnabled(m_station_connection);
    // Comes last because the strip is measured from its layout, which must hold both rows by now.
    place_strip(m_screen_controls_holder, m_screen_controls_frame);
}

void zv_edit::fit_scenes_to_strips()
{
    // Each scene reaches over its strip below the screen, so that a view too small for both scrolls to
    // it; the strip grows once the style has measured its rows.
    const QRectF screen(0, -15, m_screen_width, m_screen_height);
    // For a 400 by 300 screen and a strip from y 307 to 367, the layout scene runs from -15 to
    // 375. A strip wider than the screen widens the scene as well.
    if (m_layout_scene && m_screen_controls_holder)
        m_layout_scene->setSceneRect(
            screen.united(m_screen_controls_holder->sceneBoundingRect().adjusted(0, 0, 0, strip_margin)));
    if (m_preview_scene)
        m_preview_scene->setSceneRect(screen.adjusted(0, 0, 0, strip_margin));
}

void zv_edit::place_strip(zv_button_holder* holder, QWidget* frame) const
{
    // As wide as the screen and as high as its rows need, or wider where the screen is too narrow for
    // them: a squeezed strip would cut its second row off.
    // Measured with the style's fonts and margins, which a frame not yet shown has not taken.
    frame->ensurePolished();
    // A layout that has just been filled or changed is worked out now, so that the size hint below
    // counts all its rows.
    if (frame->layout())
        frame->layout()->activate();
    const QSize needed = frame->sizeHint();
    // With a hint of 520 by 58, a screen 400 wide gets a strip of 520 by 58 and one 800 wide gets
    // 800 by 58.
    holder->resize(qMax(m_screen_width, needed.width()), qMax(strip_height, needed.height()));
    holder->setPosition(0, m_screen_height + strip_gap);
}

// The preview tab must exist and have a layout before the first apply_screen_size() gets here, as
// neither is checked. The controls are appended to that layout, outside the view, so they neither
// scroll nor zoom with the scene.
void zv_edit::build_preview_controls()
{
    auto* toolbar_row = new QHBoxLayout(m_preview_toolbar);
    toolbar_row->addStretch(0);
    QPushButton* preview_screen =
        small_button(m_texts.get_string(QStringLiteral("publish.preview_screen")), m_preview_toolbar);
    connect(preview_screen, SIGNAL(clicked()), this, SLOT(preview_screen_slot()));
    toolbar_row->addWidget(preview_screen);

    m_preview_controls_frame = new QFrame(m_preview_tab);
    m_preview_tab->layout()->addWidget(m_preview_controls_frame);
    auto* row = new QHBoxLayout(m_preview_controls_frame);
    row->setContentsMargins(4, strip_gap, 4, 2);
    row->setSpacing(2);
    QPushButton* reset =
        small_button(m_texts.get_string(QStringLiteral("ob_preview.reset_label")), m_preview_controls_frame);
    connect(reset, SIGNAL(clicked()), this, SLOT(reset_call()));
    row->addWidget(reset);
    row->addStretch(1);
    m_cheat_box =
        new QCheckBox(m_texts.get_string(QStringLiteral("ob_preview.cheat_label")), m_preview_controls_frame);
    m_cheat_box->setAttribute(Qt::WA_MacSmallSize);
    m_cheat_box->setCheckable(true);
    // A ticked box sends 2, the same number screens_tab_changed() passes on when the preview is
    // opened with the box still ticked.
    connect(m_cheat_box, SIGNAL(stateChanged(int)), this, SLOT(cheat_call(int)));
    row->addWidget(m_cheat_box);
    m_mark_button =
        small_button(m_texts.get_string(QStringLiteral("ob_preview.mark_label")), m_preview_controls_frame);
    connect(m_mark_button, SIGNAL(clicked()), this, SLOT(mark_call()));
    row->addWidget(m_mark_button);
}

// Replaces the grid in two steps: the old lines leave the scene at once, but are deleted a little
// later by remove_graphic_items(). Removing an item hands it back to the caller, so
// m_items_to_remove is what keeps it from leaking.
void zv_edit::grid_size_change(int size)
{
    for (QGraphicsLineItem* line : qAsConst(m_grid_lines)) {
        if (line->scene())
            line->scene()->removeItem(line);
        m_items_to_remove << line;
    }
    // Has to be asked before the list is cleared. Several quick changes start several timers; the
    // first to fire deletes all that is waiting, and the others find an empty list.
    if (!m_grid_lines.isEmpty())
        QTimer::singleShot(50, this, SLOT(remove_graphic_items()));
    m_grid_lines.clear();
    // Sizes under 20 draw nothing, and this also keeps a size of 0 out of the divisions below.
    if (size >= 20 && m_layout_scene) {
        // Over the screen only, not the strip below it.
        const int w = m_screen_width;
        const int h = m_screen_height;
        // Whole steps only: at width 400, size 30 gives 13 lines, the last at 390, while size 50
        // gives 8, the last on the right edge.
        for (int k = 1; k <= w / size; ++k) {
            QGraphicsLineItem* line = m_layout_scene->addLine(k * size, 0, k * size, h);
            line->setOpacity(0.15);
            line->setZValue(20);
            m_grid_lines << line;
        }
        for (int k = 1; k <= h / size; ++k) {
            QGraphicsLineItem* line = m_layout_scene->addLine(0, k * size, w, k * size);
            line->setOpacity(0.15);
            line->setZValue(20);
            m_grid_lines << line;
        }
    }
    // The screens of every version are told, not just the shown one, so that changing version
    // keeps the same grid. A size of 0 is passed on too.
    for (const s_screen_list& entry : qAsConst(m_screens))
        for (const QPointer<zv_screen>& screen : entry.screens)
            if (screen)
                screen->grid_size_change(size);
    // Kept for apply_screen_size(), which draws the same grid again for a new screen size.
    m_grid_size = size;
}

// Zero lies below the smallest size drawn, so the old lines go and no new ones come.
void zv_edit::grid_none()
{
    grid_size_change(0);
}

void zv_edit::grid_20()
{
    grid_size_change(20);
}

void zv_edit::grid_30()
{
    grid_size_change(30);
}

void zv_edit::grid_40()
{
    grid_size_change(40);
}

void zv_edit::grid_50()
{
    grid_size_change(50);
}

void zv_edit::grid_100()
{
    grid_size_change(100);
}

void zv_edit::grid_custom()
{
    // The lower limit of 20 matches the smallest size grid_size_change() draws. When the dialog
    // returns false the grid stays as it was.
    int chosen = 25;
    if (zv_modal::integer(this, m_texts.get_string(QStringLiteral("ob_align.custom_grid_size_title")),
                          m_texts.get_string(QStringLiteral("ob_align.custom_grid_size_label")), 25, 20, 200,
                          1, chosen))
        grid_size_change(chosen);
}

void zv_edit::zoom_layout(e_scale_type scale_type)
{
    zoom_view(m_layout_view, scale_type);
}

void zv_edit::zoom_preview(e_scale_type scale_type)
{
    zoom_view(m_preview_view, scale_type);
}

// In and out work on the current zoom and cancel each other, as 1.25 times 0.8 is 1. The normal
// step drops the whole transform instead.
void zv_edit::zoom_view(QGraphicsView* view, e_scale_type scale_type)
{
    if (!view)
        return;
    switch (scale_type) {
    case scale_in:
        view->scale(1.25, 1.25);
        break;
    case scale_out:
        view->scale(0.8, 0.8);
        break;
    case scale_normal:
        view->resetTransform();
        break;
    case scale_fit:
        // Expanding takes the larger of the two ratios, so the view is filled and the other
        // direction may need scrolling: a scene of 400 by 300 in a view of 800 by 400 is scaled by
        // about 2, not 1.33.
        view->fitInView(view->sceneRect(), Qt::KeepAspectRatioByExpanding);
        break;
    }
}

// Acts on the selected screen of the current version and does nothing when there is none.
void zv_edit::clear_layout_selections()
{
    if (zv_screen* screen = shown_screen())
        screen->object_focus_call(QString(), true);
}

// Run by the timer from grid_size_change(). Whatever is in the list must already be out of its
// scene and used nowhere else. Clearing it afterwards keeps the next run from deleting the same
// items twice.
void zv_edit::remove_graphic_items()
{
    qDeleteAll(m_items_to_remove);
    m_items_to_remove.clear();
}
