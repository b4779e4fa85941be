// A menu action that carries an id and a number and reports them when triggered. Owned by its parent.
#pragma once

#include <QAction>
#include <QString>

class zv_action : public QAction
{
    Q_OBJECT

public:
    zv_action(const QString& text, QWidget* parent, QString id, int number);

    QString m_id;
    int m_number;

signals:
    void view_signal(QString id, int number);

public slots:
    void zv_triggered();
};
