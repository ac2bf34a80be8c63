// The page "设置序列号" (serial number and device type), the initialise button and the two
// clearing buttons of the device list page, and edition B's switch to the internal edition.
#include "serial_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QCheckBox>
#include <QTreeWidget>
#include <array>
#include <cstring>
#include <string>

#include "access_code.h"
#include "device_operation.h"
#include "editions.h"
#include "main_window.h"
#include "text/gbk_text.h"
#include "text/text_file.h"

namespace qv::setuptool {

namespace {

// The precision gives at least two lowercase hex digits: 10 becomes "0a", 255 "ff" and 256 "100".
QString Hex2(int32_t value) { return QString::asprintf("%.2x", static_cast<unsigned>(value)); }

// One row ties the name in the type list to the value sent to the device and the model text of the
// device list; the three lookups below scan these rows.
struct DeviceType {
  const char* name;
  int32_t value;
  const char* model;
};
// DeviceTypeValue and DeviceTypeModel fall back to 1 and "K20" as literals, which repeat the last
// row, so a change to that row has to be made there too.
constexpr DeviceType kDeviceTypes[] = {{"QVK68", 17, "K68"}, {"QVK64", 19, "K64"}, {"QVK20", 1, "K20"}};

}  // namespace

// Only the first problem is returned, so an empty serial gets its own message and not the one
// about length. Blanks at the ends don't count: " 7 " is one character and is refused, " 12 "
// passes.
QString SerialInputProblem(const QString& serial, bool save, const QString& file) {
  const QString trimmed = serial.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("请输入欲设置的序列号");
  if (trimmed.size() < kSerialMinLength || trimmed.size() > kSerialMaxLength)
    return QStringLiteral("序列号长度不能小于2位或大于15位");
  if (save && file.trimmed().isEmpty()) return QStringLiteral("你选择了保存文件,但没有输入文件名称");
  return {};
}

// A log that is missing or cannot be read counts as not holding the serial, so the first logged
// set works before the file exists.
bool SerialLogHolds(const std::filesystem::path& log, const QString& serial) {
  if (!text::FileExists(log)) return false;
  const auto lines = text::ReadGbkLines(log);
  if (!lines) return false;
  const std::string wanted = serial.toStdString();
  for (const std::string& line : *lines)
    if (line.find(wanted) != std::string::npos) return true;
  return false;
}

QString SerialLogLine(const QDateTime& when, const QString& serial) {
  return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QStringLiteral("  ") + serial;
}

int32_t DeviceTypeValue(const QString& name) {
  for (const DeviceType& t : kDeviceTypes)
    if (name == QLatin1String(t.name)) return t.value;
  return 1;
}

std::optional<QString> DeviceTypeName(int32_t value) {
  for (const DeviceType& t : kDeviceTypes)
    if (t.value == value) return QString::fromLatin1(t.name);
  return std::nullopt;
}

QString DeviceTypeModel(const QString& name) {
  for (const DeviceType& t : kDeviceTypes)
    if (name == QLatin1String(t.name)) return QString::fromLatin1(t.model);
  return QStringLiteral("K20");
}

void TFrmClockMain::ReadSerialNumber() {
  DeviceItem* item = GetSelectedDevice();
  if (!item) return;
  TClockInfo& info = item->info;
  DeviceOperation operation(api_, *ui_, info);
  if (!OpenDeviceLink(api_, info)) {
    ShowStatus(QStringLiteral("连接失败！"), 1);
    return;
  }
  std::array<char, QV_SERIAL_TEXT_SIZE> buffer{};
  api_.ReadSerial(buffer.data(), info.handle);
  // The length is capped at the buffer's size, so a reply that fills it without a terminating zero
  // is still read within bounds. The bytes are GBK and are converted before the edit shows them.
  serial_edit->setText(QString::fromStdString(text::FromGbk(std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size())))));
  ShowStatus(QStringLiteral("读取成功！"), 0);
}

void TFrmClockMain::SetSerialNumber() {
  DeviceItem* item = GetSelectedDevice();
  if (!item) return;
  const QString serial = serial_edit->text().trimmed();
  const bool save = serial_save->isChecked();
  // The typed values are checked before the link is opened, so bad input never reaches the device.
  if (const QString problem = SerialInputProblem(serial, save, serial_file->text()); !problem.isEmpty()) {
    ui_->MessageBox(this, problem, QStringLiteral("提示"), controls::MsgIcon::kWarning);
    return;
  }
  TClockInfo& info = item->info;
  DeviceOperation operation(api_, *ui_, info);
  // The path is used only when `save` is set, and then SerialInputProblem has already ensured a
  // file name. An absolute name replaces the folder instead of being joined to it.
  const std::filesystem::path log = conf_folder_ / serial_file->text().trimmed().toStdString();
  // This has to come before SetSerial: a serial the log already holds is turned down while the
  // device still has its old one. Without saving, the log is not consulted.
  if (save && SerialLogHolds(log, serial)) {
    ui_->MessageBox(this, QStringLiteral("文本中已经存在该序列号"), QStringLiteral("提示"), controls::MsgIcon::kWarning);
    return;
  }
  if (!OpenDeviceLink(api_, info)) {
    ShowStatus(QStringLiteral("连接失败！"), 1);
    return;
  }
  std::array<char, QV_SERIAL_TEXT_SIZE> buffer{};
  const std::string bytes = text::ToGbk(serial.toStdString());
  // At most size - 1 bytes are copied into the zeroed buffer, so the text handed to SetSerial
  // stays zero-terminated.
  std::memcpy(buffer.data(), bytes.data(), std::min(bytes.size(), buffer.size() - 1));
  // The device refused it (a current-protocol device takes decimal digits only), or did not answer.
  if (api_.SetSerial(info.handle, reinterpret_cast<intptr_t>(buffer.data())) == 0) {
    ShowStatus(QStringLiteral("设置序列号失败！"), 1);
    return;
  }
  // The line is added only after the device accepted the serial, so a refused one can be tried
  // again without being reported as a duplicate.
  if (save) AppendLineToFile(SerialLogLine(ui_->Now(), serial), log);
  ui_->MessageBox(this, QStringLiteral("设置成功"), QStringLiteral("提示"), controls::MsgIcon::kInformation);
}

void TFrmClockMain::ReadDeviceType() {
  DeviceItem* item = GetSelectedDevice();
  // The library function is a pointer that may be null; without it the button does nothing.
  if (!item || !api_.GetTypeAndMode) return;
  TClockInfo& info = item->info;
  DeviceOperation operation(api_, *ui_, info);
  if (!OpenDeviceLink(api_, info)) {
    ShowStatus(QStringLiteral("连接失败！"), 1);
    return;
  }
  int32_t value = 0;
  // Zero means success here and in SetTypeAndMode, while SetSerial returns zero on failure.
  if (api_.GetTypeAndMode(info.handle, &value) != 0) {
    ShowStatus(QStringLiteral("读取机器类型失败！"), 1);
    return;
  }
  // A read value of 19 selects "QVK64"; a value outside the table leaves the selection as it was.
  if (const auto name = DeviceTypeName(value)) type_combo->setCurrentIndex(type_combo->findText(*name));
  ShowStatus(QStringLiteral("读取机器类型成功！"), 0);
}

void TFrmClockMain::SetDeviceType() {
  DeviceItem* item = GetSelectedDevice();
  if (!item || !api_.SetTypeAndMode) return;
  const QString name = type_combo->currentText();
  TClockInfo& info = item->info;
  DeviceOperation operation(api_, *ui_, info);
  if (!OpenDeviceLink(api_, info)) {
    ShowStatus(QStringLiteral("连接失败！"), 1);
    return;
  }
  // The name is turned into its value for the device: "QVK64" sends 19, and the entry then becomes
  // model "K64".
  if (api_.SetTypeAndMode(info.handle, DeviceTypeValue(name)) != 0) {
    ShowStatus(QStringLiteral("设置机器类型失败！"), 1);
    return;
  }
  const QString model = DeviceTypeModel(name);
  // The entry's code and the visible column change together, and only after the device took the
  // type, so a failed set leaves both at the old model.
  info.model_code = ModelCode(model);
  item->setText(kColModel, model);
  ShowStatus(QStringLiteral("读取机器类型成功！"), 0);
}

void TFrmClockMain::InitialiseDevices() {
  if (!GetSelectedDevice() || !api_.InitK20 || RefuseBusy(TickedDevices())) return;
  // The list is taken once, before the question, so the count the user confirms is the count of
  // devices the loop goes through.
  const std::vector<DeviceItem*> ticked = TickedDevices();
  if (!ui_->AskYesNo(this, QStringLiteral("初始化将清除所选%1台设备的数据，是否继续？").arg(ticked.size()),
                     QStringLiteral("提示"), controls::MsgIcon::kQuestion))
    return;
  ui_->SetBusy(true);
  for (DeviceItem* item : ticked) {
    TClockInfo& info = item->info;
    // Declared inside the loop, so each device's operation ends before the next device's begins.
    DeviceOperation operation(api_, *ui_, info);
    if (!OpenDeviceLink(api_, info)) {
      ShowStatus(QStringLiteral("连接设备[%1]失败！").arg(Hex2(info.clock_id)), 1);
      // A failed link ends the whole run and leaves the remaining devices untouched, whereas a
      // failed initialisation only reports and goes on. Leaving by break still reaches the
      // SetBusy(false) below.
      break;
    }
    // Both calls must return non-zero. The call with 1 is made only when the one with 3 succeeded.
    const bool done = api_.InitK20(info.handle, 3) != 0 && api_.InitK20(info.handle, 1) != 0;
    if (done)
      ShowStatus(QStringLiteral("初始化设备[%1]成功").arg(Hex2(info.clock_id)), 0);
    else
      ShowStatus(QStringLiteral("初始化设备[%1]失败").arg(Hex2(info.clock_id)), 1);
  }
  ui_->SetBusy(false);
}

void TFrmClockMain::ClearDeviceRecords() {
  DeviceItem* item = GetSelectedDevice();
  if (!item) return;
  if (!ui_->AskYesNo(this, QStringLiteral("确定要清除设备[%1]中的全部记录吗？").arg(Hex2(item->info.clock_id)),
                     QStringLiteral("提示"), controls::MsgIcon::kQuestion))
    return;
  TClockInfo& info = item->info;
  DeviceOperation operation(api_, *ui_, info);
  if (!OpenDeviceLink(api_, info)) {
    ShowStatus(QStringLiteral("连接失败！"), 1);
    return;
  }
  // The second argument is 0 in the customer edition and 1 otherwise. Non-zero is success.
  if (api_.ClearAllReadCard(info.handle, customer_edition_ ? 0 : 1) != 0)
    ShowStatus(QStringLiteral("清除数据成功！"), 0);
  else
    ShowStatus(QStringLiteral("清除数据失败！"), 1);
}

void TFrmClockMain::ClearDeviceNameLists() {
  DeviceItem* item = GetSelectedDevice();
  if (!item) return;
  if (!ui_->AskYesNo(this, QStringLiteral("确定要清除设备[%1]中的全部名单吗？").arg(Hex2(item->info.clock_id)),
                     QStringLiteral("提示"), controls::MsgIcon::kQuestion))
    return;
  TClockInfo& info = item->info;
  DeviceOperation operation(api_, *ui_, info);
  if (!OpenDeviceLink(api_, info)) {
    ShowStatus(QStringLiteral("连接失败！"), 1);
    return;
  }
  // Zero is success here, the reverse of ClearAllReadCard above, so the two tests must not be made
  // alike.
  if (api_.ClearAllNamelist(info.handle) == 0)
    ShowStatus(QStringLiteral("清除名单成功"), 0);
  else
    ShowStatus(QStringLiteral("清除名单失败！"), 1);
}

// The box is emptied before anything is checked, so the typed text does not stay visible whether
// or not it matches.
void TFrmClockMain::StatusEditEntered() {
  const QString typed = status_edit->text();
  status_edit->clear();
  // The switch works in one direction only: once the customer edition is off, later input is
  // ignored.
  if (!kEdition.status_switch || !customer_edition_) return;
  const auto setting = ConfiguredAccessCode();
  if (setting && AccessCodeMatches(typed, *setting)) SetCustomerEdition(false);
}

}  // namespace qv::setuptool
