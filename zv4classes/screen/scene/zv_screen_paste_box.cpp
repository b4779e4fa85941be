// The paste box's side of a screen: the menu entries that offer the screen's objects as targets, and the
// paste of a text into one of them or spread over the question stem and the answers.
#include "zv_screen.h"

namespace {

const QString separator = QStringLiteral("<zvsp>");
const QString magic_target = QStringLiteral("magic_entry");

// The typed text of the third "<zvs>" piece of a text's markup without its markers, at most 30 characters.
QString excerpt(const zv_object* ob)
{
    const QStringList pieces =
        ob->m_working_data.get_string(QStringLiteral("zvml")).split(QStringLiteral("<zvs>"));
    if (pieces.size() < 3)
        return QString();
    QString text = pieces.at(2);
    text.remove(QStringLiteral("<zvf>"));
    text.remove(QStringLiteral("<zvb>"));
    text = zv_string::typed_text(text);
    if (text.size() > 30)
        text = text.left(27) + QStringLiteral("...");
    return text;
}

// True when the saved data holds the key not followed by a digit, so "Answer 1" is not found in "Answer 10".
bool holds_key(const QString& saved, const QString& key)
{
    for (int at = saved.indexOf(key); at >= 0; at = saved.indexOf(key, at + 1)) {
        const int after = at + key.size();
        if (after >= saved.size() || !saved.at(after).isDigit())
            return true;
    }
    return false;
}

// A label such as "A." or "(b)" at the start of an answer line goes.
QString without_label(const QString& line)
{
    const int dot = line.indexOf(QLatin1Char('.'));
    if (dot >= 0 && dot <= 3)
        return line.mid(dot + 1);
    const int bracket = line.indexOf(QLatin1Char(')'));
    if (bracket >= 0 && bracket <= 4)
        return line.mid(bracket + 1);
    return line;
}

} // namespace

QStringList zv_screen::get_pasteboard_menu_items() const
{
    QStringList entries;
    for (int type : {zvob_text, zvob_drag, zvob_field, zvob_menu, zvob_shape}) {
        for (const QPointer<zv_object>& ob : objects()) {
            if (!ob || ob->m_type != type)
                continue;
            QString label;
            const QString number = QString::number(ob->m_object_number);
            switch (type) {
            case zvob_text:
                label = m_settings.get_string(QStringLiteral("ob_graphic_text.paste_into")) +
                        QStringLiteral(": ") + excerpt(ob);
                break;
            case zvob_drag:
                label = m_settings.get_string(QStringLiteral("ob_graphic_drag.paste_into")) +
                        QStringLiteral(": ") + excerpt(ob);
                break;
            case zvob_field:
                label = m_settings.get_string(QStringLiteral("ob_graphic_field.paste_into")) +
                        QLatin1Char(' ') + number;
                break;
            case zvob_menu:
                label = m_settings.get_string(QStringLiteral("ob_graphic_menu.paste_into")) +
                        QLatin1Char(' ') + number;
                break;
            default:
                label =
                    zv_string::typed_text(ob->m_working_data.get_string(QStringLiteral("name"))).trimmed();
                if (label.isEmpty())
                    label = m_settings.get_string(QStringLiteral("ob_graphic_shape.paste_into")) +
                            QLatin1Char(' ') + number;
            }
            entries.append(label + separator + ob->m_id);
        }
    }
    entries.append(m_settings.get_string(QStringLiteral("magic_paste")) + separator + magic_target);
    return entries;
}

void zv_screen::paste_text(QString target, QString text)
{
    if (target != magic_target) {
        if (zv_object* ob = find_object(target))
            ob->paste_text(text);
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return;
    auto holder = [this](const QString& key, bool whole_number) -> zv_object* {
        for (const QPointer<zv_object>& ob : objects()) {
            if (!ob)
                continue;
            const QString& saved = ob->m_saved_data.m_text;
            if (whole_number ? holds_key(saved, key) : saved.contains(key))
                return ob;
        }
        return nullptr;
    };
    if (zv_object* stem = holder(QStringLiteral("Question Stem"), false))
        stem->paste_text(lines.first().simplified());
    for (int i = 0; i < lines.size(); ++i) {
        if (zv_object* answer = holder(QStringLiteral("Answer ") + QString::number(i), true))
            answer->paste_text(without_label(lines.at(i).simplified()));
    }
}
