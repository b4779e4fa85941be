// A push button that carries an id and a number and reports them when clicked. Owned by its parent.
#pragma once

#include <QPushButton>
#include <QString>

class zv_push_button : public QPushButton
{
    Q_OBJECT

public:
    zv_push_button(const QString& text, QWidget* parent, QString id, int number);

    QString m_id;
    int m_number;

signals:
    void click_signal(QString id, int number);

public slots:
    void zv_triggered();
};
