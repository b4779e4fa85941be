// A splitter whose handles are named, shaded bars once a page names them, and plain grips before.
// Owned by its parent widget; it owns its handles.
#pragma once

#include <QSplitter>

class zv_splitter : public QSplitter
{
    Q_OBJECT

public:
    explicit zv_splitter(QWidget* parent);

protected:
    QSplitterHandle* createHandle() override;
};
