/*
 * Makes QSplitter build each of its handles as a zv_splitter_handle.
 */
#include "zv_splitter.h"

#include "zv_splitter_handle.h"

zv_splitter::zv_splitter(QWidget* parent) : QSplitter(parent)
{}

QSplitterHandle* zv_splitter::createHandle()
{
    return new zv_splitter_handle(orientation(), this);
}
