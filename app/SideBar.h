#pragma once

#include <QList>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>

// The side bar: sections with 25-pixel header buttons; the open section lists its items as
// 60-pixel buttons (text under an empty picture place) between its header and the next one.
// Scroll buttons appear when the items do not fit.
class TbsSkinButtonsBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeaderHeight = 25;
    static constexpr int kItemHeight = 60;

    explicit TbsSkinButtonsBar(QWidget* parent = nullptr);

    // Returns the section's index. A click on the header runs onClick, then opens the section.
    int addSection(const QString& caption, std::function<void()> onClick);
    void addItem(int section, const QString& caption, std::function<void()> onClick);

    int openSection() const { return open_; }
    void setOpenSection(int section);
    int sectionCount() const { return int(sections_.size()); }
    QPushButton* sectionButton(int section) const { return sections_[section].header; }
    QToolButton* itemButton(int section, int item) const { return sections_[section].items[item]; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    struct Section {
        QPushButton* header = nullptr;
        QList<QToolButton*> items;
    };
    void relayout();
    void scrollBy(int steps);

    QList<Section> sections_;
    QToolButton* scrollUp_;
    QToolButton* scrollDown_;
    int open_ = 0;
    int firstItem_ = 0;  // the first visible item of the open section
};
