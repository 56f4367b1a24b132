#pragma once
#include "gridprint.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QWidget;

namespace qxprinter {

// "打印预览": the grid's pages on screen at a zoom, page by page, and printing all pages or the current one at
// that zoom.
class TFCOM_PREVIEW : public QDialog {
    Q_OBJECT
public:
    TFCOM_PREVIEW(const GridModel& grid, QWidget* parent = nullptr);

    int pageCount() const { return m_job.layout.pages; }
    int page() const { return m_page; }
    int zoom() const { return m_zoom; }
    // The width check; shows its message when it fails.
    bool checkWidth();
    QSize paperSize() const; // the paper panel in pixels at the current zoom
    const GridPrintJob& job() const { return m_job; }

public slots:
    void activate(); // FormActivate: page count, page 1, buttons; closes the window when the width check fails
    void setZoom(int zoom);
    void setPage(int page);
    void firstPage() { setPage(1); }
    void previousPage() { setPage(m_page - 1); }
    void nextPage() { setPage(m_page + 1); }
    void lastPage() { setPage(pageCount()); }
    bool printAll();     // "全部"
    bool printCurrent(); // "本页"

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool printPages(int from, int to);
    void updateButtons();

    const GridModel& m_grid;
    GridPrintDevice m_device;
    GridPrintJob m_job;
    int m_page = 1;
    int m_zoom = 100;
    bool m_activated = false;
    QWidget* m_toolBar;
    QSpinBox* m_zoomBox;
    QToolButton *m_first, *m_previous, *m_next, *m_last;
    QLabel* m_pageLabel;
    QScrollArea* m_scroll;
    QWidget* m_paper;
};

// The printer's error text.
QString printerErrorMessage();

} // namespace qxprinter
