// A command-link button that stands for one record of a found-records table and reports the record's
// id on release. Made without a parent; the table that takes it as a cell widget owns it.
#pragma once

#include <QCommandLinkButton>
#include <QString>

class zv_view_button : public QCommandLinkButton
{
    Q_OBJECT

public:
    zv_view_button(const QString& text, QWidget* parent, QString id);

    QString m_id;
    // Reports the record as a click does: the found table's Return on the button's row comes here.
    void open();

signals:
    void view_user_signal(QString id);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
