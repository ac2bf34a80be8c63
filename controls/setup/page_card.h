// The card sheets of the setup control.
//
// tsConsumeCardFormat (卡格式控制): per card format kind the reader bitmap (its item index goes to
// the device), the card-search priority, the card state and the consumption and top-up key
// indexes; written only while ckcardtype is checked. Its CPU group reads the application id
// (matched exactly against the four known ids; an unknown id selects item 2) and reads and writes
// the CPU card authentication mode.
//
// tsICCardSetup (刷卡): the card layout the terminal reads. The read mode comes from bit 7 of the
// card control flag (set: the serial). The 2.0 format is block set 0 (four areas: sector, key
// kind, key A/B, key index), the 1.0 format block set 1 (three blocks: absolute block 4 x sector +
// block, key A/B, key index). A block set travels as a block parameter array (BlockParams). The
// sheet saves only through its button 保存读卡参数 and reads again through 获取读卡参数; its group
// grp1 reads and sets the sector directory without a message or a beep.
#pragma once
#include <QByteArray>
#include <QObject>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "controls/device_server.h"
#include "controls/page_pattern.h"

class QAction;
class QWidget;

namespace qv::controls {

class SetupSheet;
class TFDevSetup;
void AttachCardFormatSheet(SetupSheet& sheet);
void AttachICCardSheet(SetupSheet& sheet);

// A block parameter array: [enable flag, 0, item count, items of six integers], carried as 32-bit
// little-endian integers: flag, unused, count, then count x 6 item values.
struct BlockParams {
  using Item = std::array<int32_t, 6>;
  int32_t flag = 0;
  int32_t unused = 0;
  std::vector<Item> items;

  QByteArray Encode() const;
  // nullopt for a block that is not 12 + 24 x count bytes or whose count is negative. An empty
  // block is an empty array (flag 0, no items).
  static std::optional<BlockParams> Decode(const QByteArray& block);
};

// Block sets.
inline constexpr int32_t kBlockSet20 = 0;  // the 2.0 format's areas
inline constexpr int32_t kBlockSet10 = 1;  // the 1.0 format's blocks
// The 1.0 items' fifth value.
inline constexpr int32_t kBlockItemMark = 254;

class CardFormatSheet final : public QObject {
  Q_OBJECT
 public:
  // The four CPU application ids, in the order of the AID combo's items.
  static const std::array<const char*, 4>& CpuAids();

  CardFormatSheet(TFDevSetup& control, QWidget* sheet);

  CallResult SelectKindZero();
  CallResult LoadCardFormatParam();
  CallResult LoadCpuCardSetting();
  CallResult SaveCardFormatParam();
  CallResult SaveCpuAuthorMode();

 private:
  TFDevSetup& control_;
  QWidget* sheet_;
};

class ICCardSheet final : public QObject {
  Q_OBJECT
 public:
  ICCardSheet(TFDevSetup& control, QWidget* sheet);

  // 0, or -1 when a call failed.
  int32_t LoadCardReadParam();
  int32_t SaveCardReadParam();
  // The card control flag read last, with bit 7 set from the read-mode buttons when saving (no
  // call sends it).
  int32_t ControlFlag() const { return control_flag_; }

  QAction* readAction() const { return act_read_; }
  QAction* saveAction() const { return act_save_; }
  QAction* readDirectoryAction() const { return act_read_directory_; }
  QAction* setDirectoryAction() const { return act_set_directory_; }

 private:
  BlockParams Areas20() const;
  BlockParams Blocks10() const;
  void FillAreas(const BlockParams& set);
  void FillBlocks(const BlockParams& set);

  TFDevSetup& control_;
  QWidget* sheet_;
  int32_t control_flag_ = 0;
  QAction* act_read_ = nullptr;
  QAction* act_save_ = nullptr;
  QAction* act_read_directory_ = nullptr;
  QAction* act_set_directory_ = nullptr;
};

}  // namespace qv::controls
