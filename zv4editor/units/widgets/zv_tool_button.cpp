#include "zv_tool_button.h"

#include "zv_file_icon.h"

#include <QIcon>

namespace {

const char hover_and_pressed_rules[] =
    "zv_tool_button:hover { border-width: 2px; border-style: solid; border-color: lightGray; }"
    "zv_tool_button:pressed { border-width: 2px; border-style: solid; border-color: gray; }";

// Set on a widget whose style sheet holds the buttons' rules for the buttons made in it.
const char rules_property[] = "zv_tool_button_rules";

QString button_rules()
{
    return QStringLiteral("zv_tool_button { border-width: 2px; border-style: solid; border-color: none; }") +
           QLatin1String(hover_and_pressed_rules);
}

} // namespace

void zv_tool_button::hold_rules(QWidget* holder)
{
    holder->setStyleSheet(button_rules());
    holder->setProperty(rules_property, true);
}

zv_tool_button::zv_tool_button(const QString& text, QWidget* parent, QString icon_file, int icon_width,
                               int icon_height, QString id, int number)
    : QToolButton(parent), m_id(id), m_number(number)
{
    setArrowType(Qt::NoArrow);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // A sheet of its own makes and parses a style per button: in a holder of the rules, one serves all.
    if (!parent || !parent->property(rules_property).toBool())
        setStyleSheet(button_rules());
    if (!icon_file.isEmpty()) {
        setIconSize(QSize(icon_width, icon_height));
        // Read when first drawn; a missing picture leaves the button without an icon, but keeps the
        // icon's place.
        setIcon(zv_file_icon(icon_file));
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    setText(text);
    connect(this, SIGNAL(clicked()), this, SLOT(zv_triggered()));
}

void zv_tool_button::set_colour(QString colour)
{
    setStyleSheet("zv_tool_button { color: " + colour +
                  "; border-width: 2px; border-style: none; border-color: none; }" +
                  QLatin1String(hover_and_pressed_rules));
    setFocusPolicy(Qt::NoFocus);
}

void zv_tool_button::zv_triggered()
{
    emit click_signal(m_id, m_number);
}
