#include "zv_item_kinds.h"
#include "zv_button_holder.h"
#include "zv_text_edit.h"

#include "zv_answer_items.h"
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_media_kinds.h"
#include "zv_object.h"

#include <QHash>

#include <memory>

namespace {

s_item_kind text_kind()
{
    s_item_kind kind;
    kind.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_text_item(owner, owner->m_id, owner->m_working_data.m_text, owner->m_style,
                                         owner->m_grid, owner->m_settings.m_text, edit, owner->m_read_only);
    };
    kind.preview = preview_unless_hidden;
    kind.hidden = hidden_removes_preview;
    kind.deferred_delete = true;
    kind.animate_height = false;
    kind.preview_follows_height = false;
    kind.edit_change_key = QStringLiteral("zvml");
    return kind;
}

s_item_kind shape_kind()
{
    s_item_kind kind;
    kind.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_shape_item(owner, owner->m_id, owner->m_working_data.m_text,
                                          owner->m_style.style_settings.m_text, owner->m_grid,
                                          owner->m_settings.m_text, edit, owner->m_read_only);
    };
    kind.preview = preview_unless_hidden;
    kind.hidden = hidden_removes_preview;
    kind.numbered = true;
    kind.edit_change_key = QStringLiteral("style");
    return kind;
}

// Each kind keeps its address for the program's life, so that a kind looked up stays valid when
// another type registers.
QHash<int, std::shared_ptr<s_item_kind>>& kinds()
{
    static QHash<int, std::shared_ptr<s_item_kind>> table{
        {zvob_text, std::make_shared<s_item_kind>(text_kind())},
        {zvob_shape, std::make_shared<s_item_kind>(shape_kind())},
        {zvob_picture, std::make_shared<s_item_kind>(zv_media_kinds::picture_kind())},
        {zvob_video, std::make_shared<s_item_kind>(zv_media_kinds::video_kind())},
        {zvob_audio, std::make_shared<s_item_kind>(zv_media_kinds::audio_kind())}};
    static const bool answers_added = [] {
        for (const auto& kind : zv_answer_items::kinds())
            table.insert(kind.first, std::make_shared<s_item_kind>(kind.second));
        return true;
    }();
    Q_UNUSED(answers_added)
    return table;
}

} // namespace

namespace zv_item_kinds {

const s_item_kind* kind(int type)
{
    const auto& table = kinds();
    auto found = table.constFind(type);
    return found == table.constEnd() ? nullptr : found.value().get();
}

void register_kind(int type, const s_item_kind& kind)
{
    auto& table = kinds();
    auto found = table.find(type);
    if (found == table.end())
        table.insert(type, std::make_shared<s_item_kind>(kind));
    else
        *found.value() = kind;
}

} // namespace zv_item_kinds
