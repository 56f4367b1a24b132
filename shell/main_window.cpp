/*
 * Builds a main window that carries only the product title and a fixed starting size.
 */
#include "main_window.h"

#include "korvextitle.h"

Tform_main::Tform_main(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(korvexTitle());
    resize(1024, 720);
}
