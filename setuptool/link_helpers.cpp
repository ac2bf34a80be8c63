/*
 * Opens and closes an entry's device link, with the handle in the entry as the only record of
 * whether it is open. Callers pair each open with a close, and a surplus close does no harm.
 */
#include "link_helpers.h"

#include <array>
#include <string>

#include "text/gbk_text.h"
#include "text/text_file.h"

namespace qv::setuptool {

bool OpenDeviceLink(const DeviceApi& api, TClockInfo& info) {
  // Any style other than serial takes the network path.
  if (info.comm_style != kStyleSerial) {
    const std::string ip = text::ToGbk(info.ip.toStdString());
    info.handle = api.OpenClientSocket(ip.c_str(), info.net_port);
  } else {
    info.handle = api.OpenCommPort(info.com_port, info.baud_rate);
  }
  if (info.handle == 0) return false;
  api.SelectCommStyle(info.comm_style);
  double now = 0;
  // The clock is read only if the call succeeded; the time itself is dropped, as success is all
  // that counts.
  const bool answered = api.CallClock(info.handle, info.clock_id) != 0 && api.ReadClockTime(info.handle, &now) != 0;
  if (!answered) CloseDeviceLink(api, info);
  return answered;
}

bool CloseDeviceLink(const DeviceApi& api, TClockInfo& info) {
  if (info.handle == 0) return true;
  try {
    api.UnCallClock(info.handle);
    api.ClosePortHandle(info.handle);
    // Cleared only after both calls return; if one throws, the handle keeps its value.
    info.handle = 0;
    return true;
  } catch (...) {
    return false;
  }
}

QString ErrorCodeText(int32_t code) {
  static const std::array<const char*, 28> kTexts = {
      "OK",
      "校验错误",
      "读错误",
      "写错误",
      "串口接收未结束而中断",
      "不能打开端口",
      "无句柄错误",
      "通讯超时",
      "未知错误",
      "函数执行失败",
      "执行正常,无返回数据",
      "函数不支持该设备",
      "输入参数错误",
      "未完成",
      "序号不对",
      "升级文件错误",
      "设备连接失败",
      "设备进入升级模式失败",
      "设备升级失败",
      "设备升级过程失败",
      "下载字库失败,代码为1",
      "下载字库失败,代码为2",
      "升级文件版本与设备版本不一致",
      "文件不存在",
      "卡号错误",
      "擦除Flash失败",
      "写Flash失败",
      "读写Flash不一致",
  };
  // The code is the index, so the order of the texts is fixed; 28 or -1 falls through to the
  // numeric text.
  if (code >= 0 && code < static_cast<int32_t>(kTexts.size())) return QString::fromUtf8(kTexts[static_cast<size_t>(code)]);
  return QStringLiteral("错误代码为:") + QString::number(code);
}

void AppendLineToFile(const QString& line, const std::filesystem::path& path) {
  text::AppendGbkLines(path, {line.toStdString()});
}

}  // namespace qv::setuptool
