// A label that, given a link, shows the pointing hand and reports the link when pressed. The home page
// uses links "user:" or "org:" followed by an identifier.
#pragma once

#include <QLabel>
#include <QString>

class zv_label : public QLabel
{
    Q_OBJECT

public:
    zv_label(const QString& text, QWidget* parent, QString link);

    bool m_is_link;
    QString m_link;

signals:
    void clicked(QString link);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
