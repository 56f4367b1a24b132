/*
 * Declares a plain main window class with only a constructor, no menus or panels.
 */
#pragma once
#include <QMainWindow>

// KORVEX's main window.
class Tform_main : public QMainWindow {
    Q_OBJECT
public:
    explicit Tform_main(QWidget* parent = nullptr);
};
