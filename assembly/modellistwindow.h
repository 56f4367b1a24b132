#pragma once
#include "categorylistwindow.h"
#include "models.h"

#include <QList>
#include <functional>

class QPushButton;

namespace zelmar {

class Tform_bchp;

// 生产配料单管理: the set's models under the category tree; also the model chooser of the document windows.
class Tform_hpzl : public CategoryListWindow {
    Q_OBJECT
public:
    explicit Tform_hpzl(QWidget* parent = nullptr);
    // Opened by a document window as its chooser, with 选中 visible.
    void openAsChooser(QWidget* document, const QString& caption);
    const Model* currentModel() const;

public slots:
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton9Click();
    void ToolButton15Click() override;
    // After a save of the editor: the list reads its models again.
    void reload();

signals:
    void modelChosen(const QString& caption, const Model& model);

private:
    void listAll() override;
    void listCategory(const QString& category) override;
    void listRefreshed() override;
    void fill(const QList<Model>& models);
    void setButtons(bool any);
    // 添加, 修改 and 删除 from a document window's chooser ask for the menu's 生产配料单 right first.
    bool mayWrite();
    // The current model read whole and handed to the editor, or the notice `none`; then the status `done`.
    void openInEditor(const QString& none, const std::function<void(Tform_bchp&, const Model&)>& open,
                      const QString& done);
    QPushButton *m_modify, *m_delete, *m_details;
    QList<Model> m_models;
};

} // namespace zelmar
