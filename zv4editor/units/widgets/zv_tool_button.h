// A flat tool button, optionally with an icon above its text, that never takes the keyboard focus and
// reports its id and number when clicked. The home page's navigation and result rows use it.
#pragma once

#include <QString>
#include <QToolButton>

class zv_tool_button : public QToolButton
{
    Q_OBJECT

public:
    zv_tool_button(const QString& text, QWidget* parent, QString icon_file, int icon_width, int icon_height,
                   QString id, int number);

    // Gives the holder (a widget that holds tool buttons and nothing it would restyle) the buttons' style
    // sheet: the buttons made with it as their parent take their look from there.
    static void hold_rules(QWidget* holder);

    // Replaces the style sheet with one that gives the text this colour (any style-sheet colour).
    void set_colour(QString colour);

    QString m_id;
    int m_number;

signals:
    void click_signal(QString id, int number);

public slots:
    void zv_triggered();
};
