#pragma once
#include "documents.h"
#include "modelform.h"

#include <QAbstractItemView>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zelmar {

// The assembly and dismantling windows: one window parameterised by the document kind.
class DocWindow : public ModelForm {
    Q_OBJECT
public:
    DocWindow(DocKind::Id kind, QWidget* parent = nullptr);
    const DocKind& kind() const { return m_kind; }
    // Opened by a query window in the view mode: the stored document of that number.
    void openView(QWidget* query, const QString& number);

public slots:
    void FormShow() override;
    // Loads the model of the code typed in 组装编码 (Enter there, or leaving it); false when none was loaded.
    bool Edit1KeyDown();
    void SpeedButton1Click();
    void ComboBox4Change();
    void Edit15Exit();
    void Edit17Change();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Actdisplay01Execute();
    // The model chosen in the bill-of-materials list.
    void modelChosen(const QString& caption, const Model& model);
    void Edit12Change();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Documents service() const;
    DocDraft draft() const;
    void number();
    void recomputeLossGain();
    // The model's boxes and lines, remembered as the model the lines belong to.
    void showLoaded(const Model& m);
    // A model that could not be loaded: its boxes, totals and lines emptied; the typed code stays.
    void dropModel();
    // A dismantling's price: the product's average cost in the outbound warehouse, or the word that it is not there.
    void productPrice(const QString& code);
    // The view mode takes no typing: boxes read-only, warehouses, chooser and grid closed.
    void setViewOnly(bool viewOnly);
    bool viewing() const { return windowTitle() == m_kind.viewCaption; }
    QString m_loaded;   // code of the model whose lines the grid holds
    QString m_proposed; // the number number() put into Edit13
    QAbstractItemView::EditTriggers m_entryTriggers;
    const DocKind& m_kind;
    QLineEdit* m_echo;
    QPushButton *m_save, *m_evaluate, *m_new;
};

class Tform_sczzd : public DocWindow {
    Q_OBJECT
public:
    explicit Tform_sczzd(QWidget* parent = nullptr) : DocWindow(DocKind::Assembly, parent) {}
};

class Tform_sccxd : public DocWindow {
    Q_OBJECT
public:
    explicit Tform_sccxd(QWidget* parent = nullptr) : DocWindow(DocKind::Dismantling, parent) {}
};

} // namespace zelmar
