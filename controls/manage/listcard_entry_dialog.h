// The entry dialog of the card-list manager (TFListCardIntoLv, "名单列表"): one entry of the
// local list on three pages, basic data, custom texts and door data.
#pragma once
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace qv::controls {

struct ListCardEntry {
  QString card_no;
  QString emp_no;
  QString name;
  std::array<QString, 4> custom;
  QString password;
  int32_t right = 1;  // 1 ordinary card, 16 advanced card
};

class TFListCardIntoLv final : public QDialog {
  Q_OBJECT
 public:
  explicit TFListCardIntoLv(QWidget* parent = nullptr);

  // Fills the edits; the right combo shows item 1 for 16, else item 0 (its default).
  void Fill(const ListCardEntry& entry);
  // The entry as typed; the right 16 for item 1 ("高级权限卡"), else 1.
  ListCardEntry Entry() const;

  QTabWidget* pages() const { return pages_; }
  QLineEdit* Edit(const char* name) const;
  QComboBox* cbRight() const { return right_; }

 private:
  QTabWidget* pages_;
  QComboBox* right_;
};

}  // namespace qv::controls
