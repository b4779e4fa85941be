// The dialog in which the author looks at every picture and drag image of a version before it goes to
// the station, and says whether the publication goes on (accepted) or stops.
#pragma once

#include <QDialog>
#include <QString>

class zv_image_checker : public QDialog
{
    Q_OBJECT

public:
    // The image list holds "<i><n>name</n><d>Base64 image</d></i>" entries; texts are looked up by key.
    zv_image_checker(QWidget* parent, QString image_list, QString texts);

    static constexpr int max_entries = 300;
};
